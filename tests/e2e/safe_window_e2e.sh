#!/usr/bin/env bash
# The safe-address window of VORNA.exe under Wine, driven as a person would: opened from
# the Options menu, a CSV file imported through the system's file-open dialog, addresses
# added, changed and deleted, the duplicate message; a VORNA.TXT that cannot be written
# keeps the window open with its rows; closing writes VORNA.TXT and the running filter
# judges the next message with the new list. A CSV saved as UTF-8 (with a byte-order
# mark) reaches VORNA.TXT in the ANSI code page. Screenshots go to
# build/windows/tests/screenshots.
# Usage: safe_window_e2e.sh <VORNA.exe>   (under Wine)
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
begin_test safe_window_e2e
begin_desktop
install_program "$1"
mkdir -p "$folder/mailbox"
title="Safe email addresses"
grid_rows() { drive grid "$title" $IDC_SAFE_GRID; }
subject_through_filter() {  # the Subject line of message 1 fetched through the filter
  pop3_retrieve "$filter_port" | tr -d '\r' | sed -n '/^Subject:/p' | tail -n 1
}

# Mail with a keyword: tagged, unless the sender is safe.
printf 'From: Someone <someone@example.com>\r\nTo: me@example.net\r\nSubject: Prices\r\n\r\nCheap viagra today.\r\n' \
  >"$folder/mailbox/1.eml"
start_pop3_server "$folder/mailbox"
start_version_server
crlf_lines '[VORNA]' Language=2 DNSServer=127.0.0.1 "VersionServer=127.0.0.1:$version_port" '[Accounts]' Detected=1 \
  RegKey01=00000000 Server01=127.0.0.1 "PortNr01=$pop_port" EmailA01=me@example.net >"$folder/VORNA.INI"
printf 'zeta@example.org\r\n' >"$folder/VORNA.TXT"
# A CSV export saved as UTF-8 with a byte-order mark: names, addresses (one with a
# blank after it, one with an accent) and towns; a field with an at sign but no dot is
# no address.
printf '\xef\xbb\xbfName,Email,Town\r\nBruno,bruno@example.org ,Roma\r\n"Rossi, Carla",carla@example.net,Milano\r\nM\xc3\xbcller,m\xc3\xbcller@example.de,Bonn\r\nX,nodot@example,Y\r\n' \
  >"$folder/contacts.csv"

start_filter
wait_for 60 listening $filter_port || fail "the filter does not serve $filter_port"
[[ "$(subject_through_filter)" == "Subject: VORNA:"* ]] || fail "not tagged before: $(subject_through_filter)"

echo "--- Options, Safe email addresses: the list as the file has it"
drive tray-dblclick
drive keys main alt+o down enter
opened_in_front "$title" "the window did not open"
[[ "$(grid_rows)" == zeta@example.org ]] || fail "grid: $(grid_rows)"

echo "--- import through the file-open dialog replaces the grid"
click_control "$title" $IDC_SAFE_IMPORT
drive wait Open 10 || fail "no file-open dialog"
shot safe-window-import-dialog
xdotool type --delay 25 contacts.csv
xdotool key Return
drive gone Open 10 || fail "the file-open dialog stayed"
expected="$(printf 'bruno@example.org\ncarla@example.net\nmüller@example.de')"
[[ "$(grid_rows)" == "$expected" ]] || fail "grid after import: $(grid_rows)"

echo "--- add (by Enter), the duplicate message, modify, delete"
type_into "$title" $IDC_SAFE_EMAIL someone@example.com
xdotool key Return
grid_has() { grep -q "$1" <<<"$(grid_rows)"; }
wait_for 5 grid_has someone@example.com || fail "Enter did not add: $(grid_rows)"
click_control "$title" $IDC_SAFE_ADD
shown="$(drive box VORNA ok 20)" || fail "no duplicate message"
[[ "$shown" == "One account with this data is already inserted." ]] || fail "box: $shown"
click_row "$title" $IDC_SAFE_GRID 1
[[ "$(control_text "$title" $IDC_SAFE_EMAIL)" == carla@example.net ]] || fail "the chosen row did not fill the box"
type_into "$title" $IDC_SAFE_EMAIL carla@example.com
click_control "$title" $IDC_SAFE_MODIFY
click_row "$title" $IDC_SAFE_GRID 0
click_control "$title" $IDC_SAFE_DELETE
expected="$(printf 'carla@example.com\nmüller@example.de\nsomeone@example.com')"
[[ "$(grid_rows)" == "$expected" ]] || fail "grid: $(grid_rows)"
shot safe-window-english

echo "--- a VORNA.TXT that cannot be written keeps the window open with its rows"
mv "$folder/VORNA.TXT" "$folder/VORNA.TXT.saved"
mkdir "$folder/VORNA.TXT"
click_control "$title" $IDC_SAFE_EXIT
sleep 1
shot safe-window-not-written
shown="$(drive box VORNA ok 20)" || fail "no message for a list that cannot be written"
[[ "$shown" == "VORNA.TXT cannot be written: the previous list stays in use." ]] || fail "box: $shown"
drive wait "$title" 5 || fail "the window closed without writing its list"
[[ "$(grid_rows)" == "$expected" ]] || fail "grid after the failed write: $(grid_rows)"
rmdir "$folder/VORNA.TXT"
mv "$folder/VORNA.TXT.saved" "$folder/VORNA.TXT"

echo "--- Exit writes VORNA.TXT; the next message is judged with it"
click_control "$title" $IDC_SAFE_EXIT
drive gone "$title" 10 || fail "Exit did not close the window"
printf 'carla@example.com\r\nm\xfcller@example.de\r\nsomeone@example.com\r\n' >"$folder/expected.txt"
cmp -s "$folder/expected.txt" "$folder/VORNA.TXT" || fail "VORNA.TXT: $(od -c "$folder/VORNA.TXT")"
wait_for 5 test "$(subject_through_filter)" == "Subject: Prices" || fail "still tagged: $(subject_through_filter)"

echo "--- in Italian; the end of the program writes the open window's list"
drive keys main alt+o l i
drive keys main alt+o down enter
drive wait "Indirizzi email sicuri" 10 || fail "no Italian window"
type_into "Indirizzi email sicuri" $IDC_SAFE_EMAIL late@example.org
click_control "Indirizzi email sicuri" $IDC_SAFE_ADD
shot safe-window-italian
stop_filter
drive gone main 20 || fail "the control command did not end the filter"
grep -q $'^late@example.org\r$' "$folder/VORNA.TXT" || fail "the open window's list was not written: $(od -c "$folder/VORNA.TXT")"
echo "safe-address window: OK"
