#!/usr/bin/env bash
# The DNS blocklist window of VORNA.exe under Wine, driven as a person would, with dnsmasq
# as the DNS server: opened from the Options menu, it shows each zone's health (a zone of
# the user's own that listed the relay, one that refuses queries); a bad zone name is
# refused with its message; a zone removed, a keyed zone added and moved up take effect
# from the next message without a restart; Restore defaults brings back the sixteen; the
# window in Italian. Screenshots go to build/windows/tests/screenshots.
# Usage: blocklist_window_e2e.sh <VORNA.exe>   (under Wine)
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
begin_test blocklist_window_e2e
begin_desktop
install_program "$1"
title="DNS blocklists"
grid_rows() { drive grid "$1" $IDC_ZONES_GRID; }
zone_column() { grid_rows "$title" | sed 's/ | .*//'; }
reason() {  # the reason line of message 1 fetched through the filter, none when untagged
  pop3_retrieve "$filter_port" | tr -d '\r' | sed -n 's/^Motivo Scarto: //p'
}
tagged() { [[ "$(reason)" == "SpamList 192.0.2.77" ]]; }
untagged() { [[ -z "$(reason)" ]]; }
zones_in_ini() { tr -d '\r' <"$folder/VORNA.INI" | sed -n '/^\[Blocklists\]/,/^\[/p' | grep -v '^\['; }

start_dnsmasq
mkdir -p "$folder/mailbox"
crlf_lines 'Received: from unknown ([192.0.2.77]) by mx.example.net' 'From: <offers@example.com>' 'To: me@example.net' \
  'Subject: Offer' '' 'Hello.' >"$folder/mailbox/1.eml"
start_pop3_server "$folder/mailbox"
start_version_server
crlf_lines '[VORNA]' Language=2 DNSServer=127.0.0.1 "VersionServer=127.0.0.1:$version_port" '[Accounts]' Detected=1 \
  RegKey01=00000000 Server01=127.0.0.1 "PortNr01=$pop_port" EmailA01=me@example.net \
  '[Blocklists]' Count=2 Zone01=refusing.test Zone02=own.test >"$folder/VORNA.INI"
start_filter
wait_for 60 listening $filter_port || fail "the filter does not serve $filter_port"
tagged || fail "own.test's listing did not tag: $(reason)"

echo "--- Options, DNS blocklists: the zones with their health"
drive tray-dblclick
drive keys main alt+o down down down enter
opened_in_front "$title" "the window did not open"
rows="$(grid_rows "$title")"
[[ "$(sed -n 1p <<<"$rows")" =~ ^refusing\.test\ \|\ refusing\ queries\ \(127\.255\.255\.254\),\ set\ aside\ until\ $other_day_re[0-9:]{5}\ \|\ [0-9:]{8}$ ]] \
  || fail "refusing.test's row: $rows"
[[ "$(sed -n 2p <<<"$rows")" =~ ^own\.test\ \|\ answering:\ lists\ 100%\ of\ addresses\ \(1\ of\ 1\)\ \|\ [0-9:]{8}$ ]] \
  || fail "own.test's row: $rows"
enabled "$title" $IDC_ZONES_REMOVE && fail "Remove is enabled with no row chosen"
shot blocklist-window-english

echo "--- a bad zone name is refused with its message"
type_into "$title" $IDC_ZONES_NAME "not a zone"
click_control "$title" $IDC_ZONES_ADD
shown="$(drive box VORNA ok 20)" || fail "no message for a bad zone name"
[[ "$shown" == "The name is not a valid DNS zone name, such as zen.spamhaus.org." ]] || fail "box: $shown"
[[ "$(zone_column)" == $'refusing.test\nown.test' ]] || fail "the list changed: $(zone_column)"

echo "--- own.test removed: the next message is not tagged, without a restart"
click_row "$title" $IDC_ZONES_GRID 1
enabled "$title" $IDC_ZONES_REMOVE || fail "Remove is not enabled for the chosen row"
click_control "$title" $IDC_ZONES_REMOVE
[[ "$(zone_column)" == refusing.test ]] || fail "grid after Remove: $(zone_column)"
[[ "$(zones_in_ini)" == $'Count=1\nZone01=refusing.test' ]] || fail "VORNA.INI after Remove: $(zones_in_ini)"
wait_for 5 untagged || fail "still tagged after own.test was removed: $(reason)"

echo "--- a keyed zone added and moved up: it tags from the next message"
type_into "$title" $IDC_ZONES_NAME k3yabc.dq.test
click_control "$title" $IDC_ZONES_ADD
[[ "$(control_text "$title" $IDC_ZONES_NAME)" == "" ]] || fail "the box kept the added zone"
click_control "$title" $IDC_ZONES_UP
[[ "$(zone_column)" == $'k3yabc.dq.test\nrefusing.test' ]] || fail "grid after Up: $(zone_column)"
[[ "$(zones_in_ini)" == $'Count=2\nZone01=k3yabc.dq.test\nZone02=refusing.test' ]] \
  || fail "VORNA.INI after Up: $(zones_in_ini)"
wait_for 5 tagged || fail "the keyed zone did not tag: $(reason)"
wait_for 10 eval '[[ "$(grid_rows "$title" | sed -n 1p)" == *"answering: lists 100% of addresses (1 of 1)"* ]]' \
  || fail "the keyed zone's health: $(grid_rows "$title")"
shot blocklist-window-changed

echo "--- Restore defaults: the sixteen"
click_control "$title" $IDC_ZONES_DEFAULTS
[[ "$(zone_column | wc -l)" == 16 && "$(zone_column | head -1)" == l1.spews.dnsbl.sorbs.net ]] \
  || fail "grid after Restore defaults: $(zone_column)"
wait_for 10 untagged || fail "the built-in lists tagged an address none of them lists: $(reason)"
click_control "$title" $IDC_ZONES_EXIT
drive gone "$title" 10 || fail "Exit did not close the window"

echo "--- in Italian"
drive keys main alt+o l i
drive keys main alt+o down down down enter
drive wait "Liste DNS" 10 || fail "no Italian window"
[[ "$(control_text "Liste DNS" $IDC_ZONES_DEFAULTS)" == "Ripristina &predefinite" ]] \
  || fail "Italian caption: $(control_text "Liste DNS" $IDC_ZONES_DEFAULTS)"
type_into "Liste DNS" $IDC_ZONES_NAME own.test
click_control "Liste DNS" $IDC_ZONES_ADD
wait_for 5 tagged || fail "own.test added again did not tag: $(reason)"
wait_for 10 eval '[[ "$(grid_rows "Liste DNS" | tail -1)" == "own.test | risponde"* ]]' \
  || fail "the Italian health: $(grid_rows "Liste DNS" | tail -1)"
shot blocklist-window-italian
stop_filter
drive gone main 20 || fail "the control command did not end the filter"
echo "blocklist window: OK"
