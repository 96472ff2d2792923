#!/usr/bin/env bash
# `vorna accounts ...` on a program folder while the filter runs there: accounts added,
# changed and deleted with the account rules and their messages, and the running filter
# serving the new table within two seconds, without a restart.
# Usage: accounts_cli.sh <vorna executable>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
folder="$(mktemp -d)"
pid=""; server_pid=""
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null
  rm -rf "$folder"
}
trap cleanup EXIT
cp "$1" "$folder/vorna"
offset="$(bash "$(dirname "${BASH_SOURCE[0]}")/port_offset.sh" accounts_cli)"  # this test's own ports
fail() { echo "FAIL: $*"; echo "--- filter output"; cat "$folder/out.txt" 2>/dev/null || true; exit 1; }
accounts() { (cd "$folder" && ./vorna accounts "$@"); }

# A one-line POP3 greeter on loopback stands for the account's server.
pop_port=$((offset + 110))
python3 -c '
import socket, sys
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(8)
while True:
    c, _ = s.accept(); c.sendall(b"+OK greeter\r\n"); c.close()
' "$pop_port" &
server_pid=$!

printf '[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\n[Accounts]\r\nDetected=1\r\n' >"$folder/VORNA.INI"
(cd "$folder" && XDG_RUNTIME_DIR="$folder" VORNA_PORT_OFFSET=$offset VORNA_DNS_PORT=$((offset + 53)) \
   exec ./vorna </dev/null >"$folder/out.txt" 2>&1) &
pid=$!
for _ in $(seq 100); do grep -q 'control port' "$folder/out.txt" 2>/dev/null && break; sleep 0.1; done
grep -q 'control port' "$folder/out.txt" || fail "the filter did not start"

greeting() {  # the first line the filter's port n gives, within the time limit
  local port=$((offset + 7500 + $1))
  timeout 10 python3 -c '
import socket, sys
try:
    print(socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=1).makefile().readline().strip())
except OSError:
    print("refused")
' "$port"
}
wait_for() {  # wait_for <account> <greeting>: within two seconds
  for _ in $(seq 20); do [[ "$(greeting "$1")" == "$2" ]] && return 0; sleep 0.1; done
  fail "port of account $1 did not give '$2' within 2 s (gave '$(greeting "$1")')"
}

[[ "$(greeting 1)" == refused ]] || fail "a port listened before any account"
accounts add me@example.org 127.0.0.1 "$pop_port" || fail "add refused"
wait_for 1 "+OK greeter"

out="$(accounts add me@example.org 127.0.0.1 "$pop_port" 2>&1)" && fail "a repeated account was added"
[[ "$out" == *"One account with this data is already inserted."* ]] || fail "repeat message: $out"
out="$(accounts add me@example.org 127.0.0.1 "" 2>&1)" && fail "an empty field was accepted"
[[ "$out" == *"All fields must be filled."* ]] || fail "empty field message: $out"

accounts add two@example.org 127.0.0.1 "$pop_port" || fail "second add refused"
wait_for 2 "+OK greeter"
[[ "$(accounts list)" == $'1\tme@example.org\t127.0.0.1\t'"$pop_port"$'\t7501\n2\ttwo@example.org\t127.0.0.1\t'"$pop_port"$'\t7502' ]] \
  || fail "list: $(accounts list)"

out="$(accounts delete 1 2>&1)" && fail "the first of two rows was deleted"
[[ "$out" == *"You can delete only last item from the list."* ]] || fail "delete message: $out"
accounts modify 1 me@example.org 127.0.0.1 1 || fail "modify refused"
accounts delete 2 || fail "delete refused"
wait_for 2 "refused"
[[ "$(accounts list)" == $'1\tme@example.org\t127.0.0.1\t1\t7501' ]] || fail "list after changes: $(accounts list)"
accounts frobnicate 2>/dev/null && fail "an unknown command succeeded"
kill -0 "$pid" || fail "the filter ended"
echo "accounts on the command line, followed by the running filter: OK"
