#!/usr/bin/env bash
# `vorna accounts ...` on a program folder while the filter runs there: accounts added,
# changed and deleted with the account rules and their messages, and the running filter
# serving the new table within two seconds, without a restart.
# Usage: accounts_cli.sh <vorna executable>
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
begin_test accounts_cli
install_program "$1" vorna
accounts() { run_program accounts "$@"; }

# A one-line POP3 greeter on loopback stands for the account's server.
background python3 -c '
import socket, sys
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(8)
while True:
    c, _ = s.accept(); c.sendall(b"+OK greeter\r\n"); c.close()
' "$pop_port"
wait_for_port "$pop_port"

crlf_lines '[VORNA]' Language=2 DNSServer=127.0.0.1 '[Accounts]' Detected=1 >"$folder/VORNA.INI"
start_filter
wait_for_filter

greeting() { pop3_greeting "$(account_port "$1")" 1; }  # the first line the filter's port n gives
serves() {  # serves <account> <greeting>: within two seconds
  for _ in $(seq 20); do [[ "$(greeting "$1")" == "$2" ]] && return 0; sleep 0.1; done
  fail "port of account $1 did not give '$2' within 2 s (gave '$(greeting "$1")')"
}

[[ "$(greeting 1)" == refused ]] || fail "a port listened before any account"
accounts add me@example.org 127.0.0.1 "$pop_port" || fail "add refused"
serves 1 "+OK greeter"

out="$(accounts add me@example.org 127.0.0.1 "$pop_port" 2>&1)" && fail "a repeated account was added"
[[ "$out" == *"One account with this data is already inserted."* ]] || fail "repeat message: $out"
out="$(accounts add me@example.org 127.0.0.1 "" 2>&1)" && fail "an empty field was accepted"
[[ "$out" == *"All fields must be filled."* ]] || fail "empty field message: $out"

accounts add two@example.org 127.0.0.1 "$pop_port" || fail "second add refused"
serves 2 "+OK greeter"
accounts add three@example.org 127.0.0.1 "$pop_port" --none || fail "third add refused"
[[ "$(accounts list)" == $'1\tme@example.org\t127.0.0.1\t'"$pop_port"$'\t7501\tauto\n2\ttwo@example.org\t127.0.0.1\t'"$pop_port"$'\t7502\tauto\n3\tthree@example.org\t127.0.0.1\t'"$pop_port"$'\t7503' ]] \
  || fail "list: $(accounts list)"
accounts delete 3 || fail "delete of the third refused"
out="$(accounts add four@example.org localhost 7501 2>&1)" && fail "an account pointing at the filter was added"
[[ "$out" == *"The POP3 server given is VORNA itself"* ]] || fail "VORNA-itself message: $out"

out="$(accounts delete 1 2>&1)" && fail "the first of two rows was deleted"
[[ "$out" == *"You can delete only last item from the list."* ]] || fail "delete message: $out"
accounts modify 1 me@example.org 127.0.0.1 1 || fail "modify refused"
accounts delete 2 || fail "delete refused"
serves 2 "refused"
[[ "$(accounts list)" == $'1\tme@example.org\t127.0.0.1\t1\t7501\tauto' ]] || fail "list after changes: $(accounts list)"
accounts frobnicate 2>/dev/null && fail "an unknown command succeeded"
kill -0 "$filter_pid" || fail "the filter ended"
echo "accounts on the command line, followed by the running filter: OK"
