#!/usr/bin/env bash
# A new user's way on Linux: the filter started with no account and no terminal says how
# to add one and asks nothing; `vorna accounts add` leaves VORNA.INI as the README shows
# it; the filter started again with no terminal serves the account.
# Usage: accounts_restart.sh <vorna executable>
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
begin_test accounts_restart
install_program "$1" vorna
start_pop3_server "$root/demo/mailbox"
start_service() { start_filter --setsid; wait_for_filter; }  # as a service or `nohup` starts it

crlf_lines '[VORNA]' DNSServer=127.0.0.1 >"$folder/VORNA.INI"
start_service
grep -q 'No account is configured. Add one with: vorna accounts add EMAIL SERVER PORT' "$filter_out" \
  || fail "a filter with no account does not say how to add one"
grep -q "aren't configured" "$filter_out" && fail "the mail client question was asked"
stop_filter

run_program accounts add me@example.org 127.0.0.1 "$pop_port" </dev/null || fail "add refused"
crlf_lines '[VORNA]' DNSServer=127.0.0.1 Language=2 '[Accounts]' Detected=1 RegKey01=00000000 Server01=127.0.0.1 \
  "PortNr01=$pop_port" EmailA01=me@example.org Security01=auto >"$work/expected.ini"
cmp -s "$work/expected.ini" "$folder/VORNA.INI" || fail "VORNA.INI: $(od -c "$folder/VORNA.INI")"

# From a folder with no VORNA.INI at all, the file is the one the README shows.
mkdir "$work/fresh"
cp "$folder/vorna" "$work/fresh/"
(cd "$work/fresh" && ./vorna accounts add me@example.org pop.example.org 110 </dev/null) || fail "add refused"
crlf_lines '[VORNA]' Language=2 '[Accounts]' Detected=1 RegKey01=00000000 Server01=pop.example.org PortNr01=110 \
  EmailA01=me@example.org Security01=auto >"$work/readme.ini"
cmp -s "$work/readme.ini" "$work/fresh/VORNA.INI" || fail "fresh VORNA.INI: $(od -c "$work/fresh/VORNA.INI")"

start_service
grep -q "aren't configured" "$filter_out" && fail "the mail client question was asked"
greeting="$(pop3_greeting "$filter_port")"
[[ "$greeting" == "+OK demo POP3 server ready"* ]] || fail "the account is not served after the restart: $greeting"
stop_filter
echo "an account added on the command line is served after a restart without a terminal: OK"
