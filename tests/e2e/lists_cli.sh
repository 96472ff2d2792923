#!/usr/bin/env bash
# `vorna lists ...` on a program folder while the filter runs there, with dnsmasq as the
# DNS server: a zone of the user's own tags a message with "SpamList" and the address as
# a built-in one does; a zone that refuses queries (127.255.255.254) is marked refusing
# and said once; a keyed zone added while the filter runs lists from the next message;
# `vorna lists` shows each zone's health; reset brings back the sixteen.
# Usage: lists_cli.sh <vorna executable>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$here/../.."
work="$(mktemp -d)"
offset="$(bash "$(dirname "${BASH_SOURCE[0]}")/port_offset.sh" lists_cli)"  # this test's own ports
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
printf 'Received: from unknown ([192.0.2.77]) by mx.example.net\r\nFrom: <offers@example.com>\r\nTo: me@example.net\r\nSubject: Offer\r\n\r\nHello.\r\n' \
  >"$work/mail/1-relay.eml"
python3 "$root/demo/pop3_server.py" "$pop_port" "$work/mail" >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$pop_port") 2>/dev/null && break; sleep 0.1; done
cp "$1" "$work/filter/vorna"
printf '[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\n[Accounts]\r\nDetected=1\r\nRegKey01=00000000\r\nServer01=127.0.0.1\r\nPortNr01=%s\r\nEmailA01=me@example.net\r\n[Blocklists]\r\nCount=2\r\nZone01=refusing.test\r\nZone02=own.test\r\n' \
  "$pop_port" >"$work/filter/VORNA.INI"
(cd "$work/filter" && XDG_RUNTIME_DIR="$work" VORNA_PORT_OFFSET=$offset VORNA_DNS_PORT=$dns_port \
   exec ./vorna </dev/null >"$work/filter/out.txt" 2>&1) &
pid=$!
for _ in $(seq 100); do grep -q 'control port' "$work/filter/out.txt" 2>/dev/null && break; sleep 0.1; done
grep -q 'control port' "$work/filter/out.txt" || fail "the filter did not start"
lists() { (cd "$work/filter" && ./vorna lists "$@"); }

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
# Waits up to five seconds for `vorna lists` to show a pattern.
shows() {
  for _ in $(seq 50); do lists | grep -qE "$1" && return 0; sleep 0.1; done
  return 1
}

message="$(retrieve)"
[[ "$message" == *$'\r\nSubject: VORNA: Offer\r\n'* ]] || fail "own.test's listing did not tag: $message"
[[ "$message" == *$'\r\nMotivo Scarto: SpamList 192.0.2.77\r\n.\r' ]] || fail "reason: $message"  # $(...) drops the last LF
grep -qE '^blocklist refusing.test: refusing queries \(127\.255\.255\.254\), set aside until [0-9]{2}:[0-9]{2}$' \
  "$work/filter/out.txt" || fail "the refusing zone was not said"
shows '^own\.test +answering: lists 100% of addresses \(1 of 1\) +[0-9:]{8}$' || fail "own.test's health: $(lists)"
lists | grep -qE '^refusing\.test +refusing queries \(127\.255\.255\.254\), set aside until [0-9:]{5} +[0-9:]{8}$' \
  || fail "refusing.test's health: $(lists)"
[[ "$(lists | head -1)" =~ ^DNS\ blocklist\ +Health\ +Last\ answer$ ]] || fail "header: $(lists | head -1)"

lists delete own.test || fail "delete refused"
passed=""
for _ in $(seq 20); do
  if ! retrieve | grep -q 'VORNA:'; then passed=1; break; fi
  sleep 0.1
done
[[ -n "$passed" ]] || fail "still tagged two seconds after own.test was deleted"
lists add k3yabc.dq.test || fail "add refused"
for _ in $(seq 20); do retrieve | grep -q '^Subject: VORNA:' && break; sleep 0.1; done
retrieve | grep -q $'^Motivo Scarto: SpamList 192.0.2.77\r$' || fail "the keyed zone did not tag"
[[ "$(grep -c '^blocklist refusing.test' "$work/filter/out.txt")" == 1 ]] || fail "the refusing zone was said more than once"
out="$(lists add 'not a zone' 2>&1)" && fail "a bad zone name was added"
[[ "$out" == *"The name is not a valid DNS zone name, such as zen.spamhaus.org."* ]] || fail "bad name message: $out"
[[ "$(lists | sed -n '2,3p' | cut -d' ' -f1)" == $'refusing.test\nk3yabc.dq.test' ]] || fail "order: $(lists)"

lists reset || fail "reset refused"
[[ "$(lists | sed -n 2p | cut -d' ' -f1)" == "l1.spews.dnsbl.sorbs.net" ]] || fail "after reset: $(lists)"
[[ "$(lists | grep -c 'not asked yet\|answering\|silent\|lists every\|refusing')" == 16 ]] || fail "the sixteen: $(lists)"
passed=""
for _ in $(seq 20); do
  if ! retrieve | grep -q 'VORNA:'; then passed=1; break; fi
  sleep 0.5
done
[[ -n "$passed" ]] || fail "the built-in lists tagged an address none of them lists"
kill -0 "$pid" || fail "the filter ended"
echo "blocklists on the command line, followed by the running filter: OK"
