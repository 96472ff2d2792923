#!/usr/bin/env bash
# `vorna safe ...` on a program folder while the filter runs there: a sender whose relay
# is listed is tagged until it is added as a safe address; from then on the running
# filter passes its message byte for byte, within two seconds and without a restart.
# Usage: safe_cli.sh <vorna executable>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$here/../.."
work="$(mktemp -d)"
offset="$(bash "$(dirname "${BASH_SOURCE[0]}")/port_offset.sh" safe_cli)"  # this test's own ports
pop_port=$((offset + 110)); dns_port=$((offset + 53))
pid=""; server_pid=""
cleanup() {
  if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi
  if [[ -n "$server_pid" ]]; then kill "$server_pid" 2>/dev/null || true; fi
  bash "$root/tests/dns/dnsmasq_fixture.sh" stop "$work/dns" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- filter output"; cat "$work/filter/out.txt" 2>/dev/null || true; exit 1; }

bash "$root/tests/dns/dnsmasq_fixture.sh" start "$dns_port" "$work/dns"
mkdir -p "$work/mail" "$work/filter"
cp "$root/demo/mailbox/2-listed-relay.eml" "$work/mail/"
python3 "$root/demo/pop3_server.py" "$pop_port" "$work/mail" >/dev/null 2>&1 &
server_pid=$!
# The filter starts sooner than Python: a session to a server not yet listening would end.
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$pop_port") 2>/dev/null && break; sleep 0.1; done
cp "$1" "$work/filter/vorna"
printf '[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\n[Accounts]\r\nDetected=1\r\nRegKey01=00000000\r\nServer01=127.0.0.1\r\nPortNr01=%s\r\nEmailA01=me@example.net\r\n' \
  "$pop_port" >"$work/filter/VORNA.INI"
(cd "$work/filter" && XDG_RUNTIME_DIR="$work" VORNA_PORT_OFFSET=$offset VORNA_DNS_PORT=$dns_port \
   exec ./vorna </dev/null >"$work/filter/out.txt" 2>&1) &
pid=$!
for _ in $(seq 100); do grep -q 'control port' "$work/filter/out.txt" 2>/dev/null && break; sleep 0.1; done
grep -q 'control port' "$work/filter/out.txt" || fail "the filter did not start"
safe() { (cd "$work/filter" && ./vorna safe "$@"); }

retrieve() {  # the reply to RETR 1 through the filter
  python3 - "$((offset + 7501))" <<'PY'
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=20)
f = s.makefile("rb")
f.readline()
s.sendall(b"USER me\r\nPASS pw\r\nRETR 1\r\n")
f.readline(); f.readline()
data = b""
while not data.endswith(b"\r\n.\r\n"):
    line = f.readline()
    if not line:
        sys.exit("the filter closed the connection before the end of the message")
    data += line
s.sendall(b"QUIT\r\n")
sys.stdout.write(data.decode("latin-1"))
PY
}

retrieve | grep -q '^Subject: VORNA: Exclusive offer' || fail "the listed relay was not tagged"
safe add deals@example.com || fail "add refused"
out="$(safe add deals@example.com 2>&1)" && fail "a listed address was added again"
[[ "$out" == *"One account with this data is already inserted."* ]] || fail "duplicate message: $out"
[[ "$(safe list)" == "deals@example.com" ]] || fail "list: $(safe list)"
[[ "$(cat "$work/filter/VORNA.TXT")" == $'deals@example.com\r' ]] || fail "VORNA.TXT: $(od -c "$work/filter/VORNA.TXT")"
passed=""
for _ in $(seq 20); do
  if ! retrieve | grep -q 'VORNA:'; then passed=1; break; fi
  sleep 0.1
done
[[ -n "$passed" ]] || fail "the safe sender was still tagged after two seconds"

printf 'Name,Address\r\n"Deals, Inc.",other@example.org\r\n' >"$work/contacts.csv"
safe import "$work/contacts.csv" || fail "import refused"
[[ "$(safe list)" == "other@example.org" ]] || fail "import did not replace the list: $(safe list)"
safe delete nobody@example.org 2>/dev/null && fail "deleting an absent address succeeded"
safe delete other@example.org || fail "delete refused"
[[ -z "$(safe list)" ]] || fail "list after delete: $(safe list)"
for _ in $(seq 20); do retrieve | grep -q '^Subject: VORNA:' && break; sleep 0.1; done
retrieve | grep -q '^Subject: VORNA:' || fail "with the list emptied the relay was not tagged again"
for n in $(seq 1000 1499); do printf 'a%s@example.org\r\n' "$n"; done >"$work/filter/VORNA.TXT"
out="$(safe add one.more@example.org 2>&1)" && fail "a 501st address was accepted"
[[ "$out" == *"No more than 500 safe addresses can be listed."* ]] || fail "full list message: $out"
[[ "$(safe list | wc -l)" == 500 ]] || fail "the full list changed"
kill -0 "$pid" || fail "the filter ended"
echo "safe addresses on the command line, followed by the running filter: OK"
