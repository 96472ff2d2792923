#!/usr/bin/env bash
# `vorna lists ...` on a program folder while the filter runs there, with dnsmasq as the
# DNS server: a zone of the user's own tags a message with "SpamList" and the address as
# a built-in one does; a zone that refuses queries (127.255.255.254) is marked refusing
# and said once; a keyed zone added while the filter runs lists from the next message;
# `vorna lists` shows each zone's health; reset brings back the sixteen.
# Usage: lists_cli.sh <vorna executable>
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
begin_test lists_cli
install_program "$1" vorna
lists() { run_program lists "$@"; }
retrieve() { pop3_retrieve "$filter_port"; }  # the reply to RETR 1 through the filter
listed_as() { lists | grep -qE "$1"; }
shows() { wait_for 5 listed_as "$1"; }  # waits up to five seconds for `vorna lists` to show a pattern

start_dnsmasq
mkdir -p "$work/mail"
crlf_lines 'Received: from unknown ([192.0.2.77]) by mx.example.net' 'From: <offers@example.com>' 'To: me@example.net' \
  'Subject: Offer' '' 'Hello.' >"$work/mail/1-relay.eml"
start_pop3_server "$work/mail"
crlf_lines '[VORNA]' Language=2 DNSServer=127.0.0.1 '[Accounts]' Detected=1 RegKey01=00000000 Server01=127.0.0.1 \
  "PortNr01=$pop_port" EmailA01=me@example.net '[Blocklists]' Count=2 Zone01=refusing.test Zone02=own.test \
  >"$folder/VORNA.INI"
start_filter
wait_for_filter

message="$(retrieve)"
[[ "$message" == *$'\r\nSubject: VORNA: Offer\r\n'* ]] || fail "own.test's listing did not tag: $message"
[[ "$message" == *$'\r\nMotivo Scarto: SpamList 192.0.2.77\r\n.\r' ]] || fail "reason: $message"  # $(...) drops the last LF
grep -qE "^blocklist refusing.test: refusing queries \\(127\\.255\\.255\\.254\\), set aside until $other_day_re[0-9]{2}:[0-9]{2}\$" \
  "$filter_out" || fail "the refusing zone was not said"
shows '^own\.test +answering: lists 100% of addresses \(1 of 1\) +[0-9:]{8}$' || fail "own.test's health: $(lists)"
lists | grep -qE "^refusing\\.test +refusing queries \\(127\\.255\\.255\\.254\\), set aside until $other_day_re[0-9:]{5} +[0-9:]{8}\$" \
  || fail "refusing.test's health: $(lists)"
[[ "$(lists | head -1)" =~ ^DNS\ blocklist\ +Health\ +Last\ answer$ ]] || fail "header: $(lists | head -1)"

lists delete own.test || fail "delete refused"
untagged() { ! retrieve | grep -q 'VORNA:'; }
wait_for 2 untagged || fail "still tagged two seconds after own.test was deleted"
lists add k3yabc.dq.test || fail "add refused"
tagged() { retrieve | grep -q $'^Motivo Scarto: SpamList 192.0.2.77\r$'; }
wait_for 2 tagged || fail "the keyed zone did not tag"
[[ "$(grep -c '^blocklist refusing.test' "$filter_out")" == 1 ]] || fail "the refusing zone was said more than once"
out="$(lists add 'not a zone' 2>&1)" && fail "a bad zone name was added"
[[ "$out" == *"The name is not a valid DNS zone name, such as zen.spamhaus.org."* ]] || fail "bad name message: $out"
[[ "$(lists | sed -n '2,3p' | cut -d' ' -f1)" == $'refusing.test\nk3yabc.dq.test' ]] || fail "order: $(lists)"

lists reset || fail "reset refused"
[[ "$(lists | sed -n 2p | cut -d' ' -f1)" == "l1.spews.dnsbl.sorbs.net" ]] || fail "after reset: $(lists)"
[[ "$(lists | grep -c 'not asked yet\|answering\|silent\|lists every\|refusing')" == 16 ]] || fail "the sixteen: $(lists)"
wait_for 10 untagged || fail "the built-in lists tagged an address none of them lists"
kill -0 "$filter_pid" || fail "the filter ended"
stop_filter
echo "blocklists on the command line, followed by the running filter: OK"
