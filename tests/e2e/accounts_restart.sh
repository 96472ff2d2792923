#!/usr/bin/env bash
# A new user's way on Linux: the filter started with no account and no terminal says how
# to add one and asks nothing; `vorna accounts add` leaves VORNA.INI as the README shows
# it; the filter started again with no terminal serves the account.
# Usage: accounts_restart.sh <vorna executable>
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
folder="$(mktemp -d)"
pid=""; server_pid=""
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null
  rm -rf "$folder"
}
trap cleanup EXIT
cp "$1" "$folder/vorna"
offset="$(bash "$(dirname "${BASH_SOURCE[0]}")/port_offset.sh" accounts_restart)"  # this test's own ports
pop_port=$((offset + 110))
fail() { echo "FAIL: $*"; echo "--- filter output"; cat "$folder/out.txt" 2>/dev/null || true; exit 1; }

python3 "$root/demo/pop3_server.py" "$pop_port" "$root/demo/mailbox" >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$pop_port") 2>/dev/null && break; sleep 0.1; done

start_filter() {  # as a service or `nohup` starts it: no terminal on any side
  (cd "$folder" && XDG_RUNTIME_DIR="$folder" VORNA_PORT_OFFSET=$offset VORNA_DNS_PORT=$((offset + 53)) \
     exec setsid ./vorna </dev/null >"$folder/out.txt" 2>&1) &
  pid=$!
  for _ in $(seq 100); do grep -q 'control port' "$folder/out.txt" 2>/dev/null && break; sleep 0.1; done
  grep -q 'control port' "$folder/out.txt" || fail "the filter did not start"
}
stop_filter() {
  bash "$root/scripts/stop-filter.sh" $((offset + 7000)) || fail "no control port"
  wait "$pid" || fail "the filter ended with an error"
  pid=""
}

printf '[VORNA]\r\nDNSServer=127.0.0.1\r\n' >"$folder/VORNA.INI"
start_filter
grep -q 'No account is configured. Add one with: vorna accounts add EMAIL SERVER PORT' "$folder/out.txt" \
  || fail "a filter with no account does not say how to add one"
grep -q "aren't configured" "$folder/out.txt" && fail "the mail client question was asked"
stop_filter

(cd "$folder" && ./vorna accounts add me@example.org 127.0.0.1 "$pop_port" </dev/null) || fail "add refused"
printf '[VORNA]\r\nDNSServer=127.0.0.1\r\nLanguage=2\r\n[Accounts]\r\nDetected=1\r\nRegKey01=00000000\r\nServer01=127.0.0.1\r\nPortNr01=%s\r\nEmailA01=me@example.org\r\nSecurity01=auto\r\n' \
  "$pop_port" >"$folder/expected.ini"
cmp -s "$folder/expected.ini" "$folder/VORNA.INI" || fail "VORNA.INI: $(od -c "$folder/VORNA.INI")"

# From a folder with no VORNA.INI at all, the file is the one the README shows.
mkdir "$folder/fresh"
cp "$folder/vorna" "$folder/fresh/"
(cd "$folder/fresh" && ./vorna accounts add me@example.org pop.example.org 110 </dev/null) || fail "add refused"
printf '[VORNA]\r\nLanguage=2\r\n[Accounts]\r\nDetected=1\r\nRegKey01=00000000\r\nServer01=pop.example.org\r\nPortNr01=110\r\nEmailA01=me@example.org\r\nSecurity01=auto\r\n' \
  >"$folder/readme.ini"
cmp -s "$folder/readme.ini" "$folder/fresh/VORNA.INI" || fail "fresh VORNA.INI: $(od -c "$folder/fresh/VORNA.INI")"

start_filter
grep -q "aren't configured" "$folder/out.txt" && fail "the mail client question was asked"
greeting="$(timeout 10 python3 -c '
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=5)
f = s.makefile("rb")
print(f.readline().decode().strip())
s.sendall(b"QUIT\r\n"); f.readline()
' $((offset + 7501)))" || fail "the account is not served after the restart"
[[ "$greeting" == "+OK demo POP3 server ready"* ]] || fail "through 7501: $greeting"
stop_filter
echo "an account added on the command line is served after a restart without a terminal: OK"
