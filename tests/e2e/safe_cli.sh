#!/usr/bin/env bash
# `vorna safe ...` on a program folder while the filter runs there: a sender whose relay
# is listed is tagged until it is added as a safe address; from then on the running
# filter passes its message byte for byte, within two seconds and without a restart.
# Usage: safe_cli.sh <vorna executable>
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
begin_test safe_cli
install_program "$1" vorna
safe() { run_program safe "$@"; }
retrieve() { pop3_retrieve "$filter_port"; }  # the reply to RETR 1 through the filter

start_dnsmasq
mkdir -p "$work/mail"
cp "$root/demo/mailbox/2-listed-relay.eml" "$work/mail/"
start_pop3_server "$work/mail"
crlf_lines '[VORNA]' Language=2 DNSServer=127.0.0.1 '[Accounts]' Detected=1 RegKey01=00000000 Server01=127.0.0.1 \
  "PortNr01=$pop_port" EmailA01=me@example.net >"$folder/VORNA.INI"
start_filter
wait_for_filter

retrieve | grep -q '^Subject: VORNA: Exclusive offer' || fail "the listed relay was not tagged"
safe add deals@example.com || fail "add refused"
out="$(safe add deals@example.com 2>&1)" && fail "a listed address was added again"
[[ "$out" == *"One account with this data is already inserted."* ]] || fail "duplicate message: $out"
[[ "$(safe list)" == "deals@example.com" ]] || fail "list: $(safe list)"
[[ "$(cat "$folder/VORNA.TXT")" == $'deals@example.com\r' ]] || fail "VORNA.TXT: $(od -c "$folder/VORNA.TXT")"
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
for n in $(seq 1000 1499); do printf 'a%s@example.org\r\n' "$n"; done >"$folder/VORNA.TXT"
out="$(safe add one.more@example.org 2>&1)" && fail "a 501st address was accepted"
[[ "$out" == *"No more than 500 safe addresses can be listed."* ]] || fail "full list message: $out"
[[ "$(safe list | wc -l)" == 500 ]] || fail "the full list changed"
kill -0 "$filter_pid" || fail "the filter ended"
echo "safe addresses on the command line, followed by the running filter: OK"
