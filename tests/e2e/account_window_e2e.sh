#!/usr/bin/env bash
# The account window of VORNA.exe under Wine, driven as a person would: opened from the
# Options menu, two accounts typed in by hand (served at once on 7501 and 7502), the
# duplicate, port, VORNA-itself and delete messages, a row clicked again after Add filling
# the boxes, Enter adding filled boxes, automatic configuration against Wine's registry
# clicked twice and its one box, then restore, asked first, giving the mail client its
# real server back and keeping the account typed in by hand, in English and in Italian.
# Screenshots go to build/windows/tests/screenshots.
# Usage: account_window_e2e.sh <VORNA.exe>   (under Wine)
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
source "$e2e/mail_client.sh"
begin_test account_window_e2e
begin_desktop
install_program "$1"
port1=$(account_port 1); port2=$(account_port 2)
title="Account configuration"
box_says() {  # box_says <expected text>: the next message box says it and is answered OK
  local shown; shown="$(drive box VORNA ok 20)" || fail "no message box (expected: $1)"
  [[ "$shown" == "$1" ]] || fail "box said: $shown (expected: $1)"
}
grid_rows() { drive grid "$title" $IDC_ACC_GRID; }
grid_is() { [[ "$(grid_rows)" == "$1" ]]; }
# The grid is redrawn on the window's thread after a click: give it a moment.
grid_shows() { wait_for 5 grid_is "$1"; }
accounts_section() { sed -n '/^\[Accounts\]/,$p' "$folder/VORNA.INI" | tr -d '\r'; }

keep_mail_client_registry
use_mail_client
mail_account 00000001 "POP3 Server=127.0.0.1" "POP3 Port=$pop_port" "SMTP Email Address=me@example.org"
start_pop3_server "$root/demo/mailbox"
start_version_server

echo "--- first start, the account question answered No: nothing is served"
crlf_lines '[VORNA]' Language=2 DNSServer=127.0.0.1 "VersionServer=127.0.0.1:$version_port" >"$folder/VORNA.INI"
start_filter
drive box VORNA no 60 >/dev/null || fail "no account question"
wait_for_filter 30
closed $port1 || fail "7501 listens without an account"

echo "--- Options, Account configuration: hand entry offered, restore not"
drive tray-dblclick
drive keys main alt+o c
opened_in_front "$title" "the window did not open"
enabled "$title" $IDC_ACC_AUTO_CONFIG || fail "auto config disabled"
! enabled "$title" $IDC_ACC_RESTORE || fail "restore enabled without detected accounts"
enabled "$title" $IDC_ACC_EMAIL && enabled "$title" $IDC_ACC_ADD || fail "hand entry disabled"
! enabled "$title" $IDC_ACC_MODIFY && ! enabled "$title" $IDC_ACC_DELETE || fail "Modify or Delete enabled without a chosen row"
columns="$(drive columns "$title" $IDC_ACC_GRID)"
grep -q '^Email | ' <<<"$columns" && grep -q '^VORNA Port  | ' <<<"$columns" || fail "columns: $columns"
[[ "$(sed -n 5p <<<"$columns")" == " | 0" ]] || fail "the fifth column is not hidden: $columns"

echo "--- two accounts typed in: served at once; Enter adds the first"
type_into "$title" $IDC_ACC_EMAIL anna@example.org
type_into "$title" $IDC_ACC_SERVER 127.0.0.1
type_into "$title" $IDC_ACC_PORT "$pop_port"
xdotool key Return
grid_shows "anna@example.org | 127.0.0.1 | $pop_port | 7501 | 00000000 | Automatic" || fail "grid: $(grid_rows)"
wait_for 10 listening $port1 || fail "the new account is not served on $port1"
click_control "$title" $IDC_ACC_ADD
box_says "One account with this data is already inserted."
type_into "$title" $IDC_ACC_PORT pop3
click_control "$title" $IDC_ACC_ADD
sleep 1
shot account-window-port-message
box_says "The POP3 port must be a number from 1 to 65535."
[[ "$(grid_rows | wc -l)" == 1 ]] || fail "a port of letters was added: $(grid_rows)"
# The row clicked fills the boxes; after the next Add a click on it fills them again.
click_row "$title" $IDC_ACC_GRID 0
[[ "$(control_text "$title" $IDC_ACC_PORT)" == "$pop_port" ]] || fail "the chosen row did not fill the port"
enabled "$title" $IDC_ACC_MODIFY && enabled "$title" $IDC_ACC_DELETE || fail "Modify or Delete disabled with a chosen row"
type_into "$title" $IDC_ACC_EMAIL bruno@example.org
click_control "$title" $IDC_ACC_PORT
xdotool key --delay 80 Tab Down Down Down  # the security choice follows the port: from Automatic to STARTTLS
click_control "$title" $IDC_ACC_ADD
second_row() { [[ "$(grid_rows | sed -n 2p)" == "bruno@example.org | 127.0.0.1 | $pop_port | 7502 | 00000000 | STARTTLS" ]]; }
wait_for 10 second_row || fail "grid: $(grid_rows)"
wait_for 10 listening $port2 || fail "the second account is not served on $port2"
grep -q $'^RegKey02=00000000\r$' "$folder/VORNA.INI" || fail "VORNA.INI: $(cat "$folder/VORNA.INI")"
grep -q $'^Security02=starttls\r$' "$folder/VORNA.INI" || fail "no Security02: $(cat "$folder/VORNA.INI")"
# A session on port 7502: its server has no STLS, so it is refused, reported in a box and
# in VORNA.LOG, and nothing goes on in the clear. (A probe that connects and leaves at
# once makes no session upstream.)
refused="$(timeout 40 python3 -c '
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=35)
print(s.makefile("rb").readline().decode().strip())' $port2)" || fail "no session through $port2"
[[ "$refused" == "-ERR 127.0.0.1: the server refuses STLS" ]] || fail "through $port2: $refused"
shown="$(drive box VORNA ok 20)" || fail "no box for the refused STARTTLS session"
grep -q '127.0.0.1: the server refuses STLS' <<<"$shown" || fail "box: $shown"
grep -q '127.0.0.1: the server refuses STLS' "$folder/VORNA.LOG" || fail "no log line for the refused session"
shot account-window-hand-entry
greeting="$(pop3_greeting $port1)"
[[ "$greeting" == "+OK demo POP3 server ready"* ]] || fail "through $port1: $greeting"

echo "--- a server that is VORNA itself is refused"
type_into "$title" $IDC_ACC_EMAIL carla@example.org
type_into "$title" $IDC_ACC_SERVER localhost
type_into "$title" $IDC_ACC_PORT 7501
click_control "$title" $IDC_ACC_ADD
box_says $'The POP3 server given is VORNA itself (this computer, port 7000 or 7501-7550):\nVORNA would connect to itself. Enter the provider\'s POP3 server.'
[[ "$(grid_rows | wc -l)" == 2 ]] || fail "grid after the refusal: $(grid_rows)"
type_into "$title" $IDC_ACC_SERVER 127.0.0.1
type_into "$title" $IDC_ACC_PORT "$pop_port"

echo "--- only the last row can be deleted"
click_row "$title" $IDC_ACC_GRID 0
[[ "$(control_text "$title" $IDC_ACC_EMAIL)" == anna@example.org ]] || fail "the row clicked again after Add did not fill the boxes"
click_control "$title" $IDC_ACC_DELETE
box_says "You can delete only last item from the list."
click_row "$title" $IDC_ACC_GRID 1
click_control "$title" $IDC_ACC_DELETE
one_row() { [[ "$(grid_rows | wc -l)" == 1 ]]; }
wait_for 5 one_row || fail "grid after delete: $(grid_rows)"
wait_for 10 closed $port2 || fail "$port2 still listens after the delete"
listening $port1 || fail "$port1 closed by the delete"

echo "--- auto config, clicked twice: the mail client's account is found and pointed at the filter once"
click_control "$title" $IDC_ACC_AUTO_CONFIG
registry_redirected() { [[ "$(mail_account_value 00000001 "POP3 Server")" == localhost ]]; }
wait_for 10 registry_redirected || fail "the registry was not rewritten"
expected="$(printf 'anna@example.org | 127.0.0.1 | %s | 7501 | 00000000 | Automatic\nme@example.org | 127.0.0.1 | %s | 7502 | 00000001 | None' "$pop_port" "$pop_port")"
grid_shows "$expected" || fail "grid after auto config, under its box: $(grid_rows)"
shot account-window-auto-config-box
box_says $'Accounts of the mail client that now fetch their mail through VORNA: 1.\nIf the mail client is open, close it and start it again.'
! enabled "$title" $IDC_ACC_AUTO_CONFIG || fail "auto config still enabled after it ran"
enabled "$title" $IDC_ACC_RESTORE || fail "restore disabled with a detected account"
click_control "$title" $IDC_ACC_AUTO_CONFIG
sleep 1
grid_shows "$expected" || fail "grid after the second click: $(grid_rows)"
grep -q $'^Server02=127.0.0.1\r$' "$folder/VORNA.INI" || fail "the real server was lost: $(cat "$folder/VORNA.INI")"
grep -q $'^PortNr02='"$pop_port"$'\r$' "$folder/VORNA.INI" || fail "the real port was lost: $(cat "$folder/VORNA.INI")"
grep -q $'^Detected=1\r$' "$folder/VORNA.INI" || fail "Detected not set: $(cat "$folder/VORNA.INI")"
[[ "$(mail_account_value 00000001 "POP3 Port")" == "$(printf '0x%x' 7502)" ]] || fail "not redirected to 7502"
wait_for 10 listening $port2 || fail "the detected account is not served on $port2"

echo "--- opened again: a detected account allows restore and nothing else"
drive keys "$title" escape
drive gone "$title" 10 || fail "Escape did not close the window"
drive keys main alt+o c
opened_in_front "$title" "the window did not open again"
! enabled "$title" $IDC_ACC_AUTO_CONFIG || fail "auto config enabled with Detected=1"
enabled "$title" $IDC_ACC_RESTORE || fail "restore disabled with a detected account"
! enabled "$title" $IDC_ACC_EMAIL || ! enabled "$title" $IDC_ACC_ADD || fail "hand entry enabled with a detected account"
grid_shows "$expected" || fail "grid: $(grid_rows)"
click_row "$title" $IDC_ACC_GRID 1
enabled "$title" $IDC_ACC_SECURITY && enabled "$title" $IDC_ACC_MODIFY || fail "a detected account's security cannot be changed"
! enabled "$title" $IDC_ACC_DELETE && ! enabled "$title" $IDC_ACC_EMAIL || fail "a detected account can be deleted or typed over"
shot account-window-detected

echo "--- restore, asked first: the registry gets its server back, the file keeps the account typed in"
click_control "$title" $IDC_ACC_RESTORE
asked="$(drive box VORNA no 20)" || fail "no question before restore"
[[ "$asked" == $'Give the mail client\'s accounts their original servers back?\nFrom then on VORNA no longer filters their mail.' ]] \
  || fail "restore question: $asked"
[[ "$(mail_account_value 00000001 "POP3 Server")" == localhost ]] || fail "No restored the registry"
grid_shows "$expected" || fail "No changed the grid: $(grid_rows)"
click_control "$title" $IDC_ACC_RESTORE
drive box VORNA yes 20 >/dev/null || fail "no question before restore"
kept="anna@example.org | 127.0.0.1 | $pop_port | 7501 | 00000000 | Automatic"
grid_shows "$kept" || fail "grid under the restore's boxes: $(grid_rows)"
enabled "$title" $IDC_ACC_AUTO_CONFIG && enabled "$title" $IDC_ACC_EMAIL || fail "hand entry and auto config not offered under the boxes"
shot account-window-restored-box
box_says "Account restored with the original definition."
box_says "Restart the email client to give back it effective."
box_says $'Warning!!! From now VORNA is inactive.\nDon\'t will be possible receive electronic mails.'
[[ "$(mail_account_value 00000001 "POP3 Server")" == 127.0.0.1 ]] || fail "the registry was not restored"
[[ "$(mail_account_value 00000001 "POP3 Port")" == "$(printf '0x%x' "$pop_port")" ]] || fail "the real port was not restored"
[[ "$(mail_account_value 00000001 "POP3 Timeout")" == 0x3c ]] || fail "timeout not 60 after restore"
[[ "$(accounts_section)" == "$(printf '[Accounts]\nDetected=0\nRegKey01=00000000\nServer01=127.0.0.1\nPortNr01=%s\nEmailA01=anna@example.org\nSecurity01=auto' "$pop_port")" ]] \
  || fail "Accounts section: $(accounts_section)"
grid_shows "$kept" || fail "grid after restore: $(grid_rows)"
enabled "$title" $IDC_ACC_AUTO_CONFIG || fail "auto config disabled after restore"
wait_for 10 closed $port2 || fail "$port2 still listens after restore"
listening $port1 || fail "the account typed in is no longer served after restore"

echo "--- in Italian"
drive keys "$title" escape
drive gone "$title" 10 || fail "Escape did not close the window"
drive keys main alt+o l i
drive keys main alt+o c
drive wait "Configurazione account" 10 || fail "no Italian window"
enabled "Configurazione account" $IDC_ACC_AUTO_CONFIG || fail "auto config disabled on reopening after restore"
shot account-window-italian
type_into "Configurazione account" $IDC_ACC_EMAIL anna@example.org
type_into "Configurazione account" $IDC_ACC_SERVER "   "
type_into "Configurazione account" $IDC_ACC_PORT 110
click_control "Configurazione account" $IDC_ACC_ADD
box_says "Tutti i campi debbono essere riempiti."
type_into "Configurazione account" $IDC_ACC_SERVER 127.0.0.1
type_into "Configurazione account" $IDC_ACC_PORT 70000
click_control "Configurazione account" $IDC_ACC_ADD
sleep 1
shot account-window-italian-port-message
box_says "La porta POP3 deve essere un numero da 1 a 65535."
[[ "$(drive grid "Configurazione account" $IDC_ACC_GRID)" == "${kept/Automatic/Automatica}" ]] || fail "a refused entry was added"
stop_filter
drive gone main 20 || fail "the control command did not end the filter"
echo "account window: OK"
