#!/usr/bin/env bash
# The account window of VORNA.exe under Wine, driven as a person would: opened from the
# Options menu, two accounts typed in by hand (served at once on 7501 and 7502), the
# duplicate, port, VORNA-itself and delete messages, a row clicked again after Add filling
# the boxes, Enter adding filled boxes, automatic configuration against Wine's registry
# clicked twice and its one box, then restore, asked first, giving the mail client its
# real server back and keeping the account typed in by hand, in English and in Italian.
# Screenshots go to <shots>.
# Usage: account_window_e2e.sh <VORNA.exe> <ui_driver.exe> <shots> <wine>
set -euo pipefail
program="$1"; driver="$2"; shots="$3"; wine="$4"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
folder="$(mktemp -d)"
offset="$(bash "$(dirname "${BASH_SOURCE[0]}")/port_offset.sh" account_window_e2e)"  # this test's own ports
pop_port=$((offset + 110)); control_port=$((offset + 7000))
port1=$((offset + 7501)); port2=$((offset + 7502)); version_port=$((offset + 300))
desktop="vorna-accounts-$offset"
export UI_DESKTOP="$desktop" VORNA_PORT_OFFSET="$offset" VORNA_DNS_PORT=$((offset + 53))
source "$root/tests/e2e/desktop_session.sh"
mkdir -p "$shots"
cp "$program" "$folder/"
title="Account configuration"
# Control identifiers of the window (its dialog resource).
GRID=131 EMAIL=135 SERVER=136 PORT=137 ADD=138 MODIFY=139 DELETE=140 AUTO=141 RESTORE=142 SECURITY=145

accounts='HKCU\Software\Microsoft\Internet Account Manager\Accounts'
mailto='HKCR\mailto\shell\open\command'
reg() { "$wine" reg "$@" >/dev/null 2>&1; }
value() {  # the data of a registry value as reg query prints it
  "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v n="$2" '$0 ~ n { print $NF }'
}
saved_mailto="$("$wine" reg query "$mailto" /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p' || true)"
server_pid=""; version_pid=""
cleanup() {
  stop_filter
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null
  [[ -n "$version_pid" ]] && kill "$version_pid" 2>/dev/null
  reg delete 'HKCU\Software\Microsoft\Internet Account Manager' /f || true
  if [[ -n "$saved_mailto" ]]; then reg add "$mailto" /ve /d "$saved_mailto" /f || true; else reg delete "$mailto" /ve /f || true; fi
  rm -rf "$folder"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; shot "account-window-failure" || true; [[ -f "$folder/VORNA.LOG" ]] && cat "$folder/VORNA.LOG"; exit 1; }
box_says() {  # box_says <expected text>: the next message box says it and is answered OK
  local shown; shown="$(drive box VORNA ok 20)" || fail "no message box (expected: $1)"
  [[ "$(tr -d '\r' <<<"$shown")" == "$1" ]] || fail "box said: $shown (expected: $1)"
}
grid_rows() { drive grid "$title" $GRID | tr -d '\r'; }
grid_is() { [[ "$(grid_rows)" == "$1" ]]; }
# The grid is redrawn on the window's thread after a click: give it a moment.
grid_shows() { wait_for 5 grid_is "$1"; }
accounts_section() { sed -n '/^\[Accounts\]/,$p' "$folder/VORNA.INI" | tr -d '\r'; }

reg delete 'HKCU\Software\Microsoft\Internet Account Manager' /f || true
reg add "$mailto" /ve /d '"C:\Program Files\Outlook Express\msimn.exe" /mailurl:%1' /f
reg add "$accounts\\00000001" /v "POP3 Server" /d 127.0.0.1 /f
reg add "$accounts\\00000001" /v "POP3 Port" /t REG_DWORD /d "$pop_port" /f
reg add "$accounts\\00000001" /v "SMTP Email Address" /d me@example.org /f
python3 "$root/demo/pop3_server.py" "$pop_port" "$root/demo/mailbox" >/dev/null 2>&1 &
server_pid=$!
# The version server answers that it knows nothing newer: no question at start-up.
python3 "$root/tests/e2e/version_server.py" "$version_port" 'reply:1|99.99.99|99.99.99' >/dev/null 2>&1 &
version_pid=$!
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/$version_port) 2>/dev/null && break; sleep 0.05; done

echo "--- first start, the account question answered No: nothing is served"
printf '[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\nVersionServer=127.0.0.1:'"$version_port"'\r\n' >"$folder/VORNA.INI"
start_filter
drive box VORNA no 60 >/dev/null || fail "no account question"
wait_for 30 listening $control_port || fail "the filter does not run"
closed $port1 || fail "7501 listens without an account"

echo "--- Options, Account configuration: hand entry offered, restore not"
drive tray-dblclick
drive keys main alt+o c
drive wait "$title" 10 || fail "the window did not open"
enabled "$title" $AUTO || fail "auto config disabled"
! enabled "$title" $RESTORE || fail "restore enabled without detected accounts"
enabled "$title" $EMAIL && enabled "$title" $ADD || fail "hand entry disabled"
! enabled "$title" $MODIFY && ! enabled "$title" $DELETE || fail "Modify or Delete enabled without a chosen row"
columns="$(drive columns "$title" $GRID | tr -d '\r')"
grep -q '^Email | ' <<<"$columns" && grep -q '^VORNA Port  | ' <<<"$columns" || fail "columns: $columns"
[[ "$(sed -n 5p <<<"$columns")" == " | 0" ]] || fail "the fifth column is not hidden: $columns"

echo "--- two accounts typed in: served at once; Enter adds the first"
type_into "$title" $EMAIL anna@example.org
type_into "$title" $SERVER 127.0.0.1
type_into "$title" $PORT "$pop_port"
xdotool key Return
grid_shows "anna@example.org | 127.0.0.1 | $pop_port | 7501 | 00000000 | Automatic" || fail "grid: $(grid_rows)"
wait_for 10 listening $port1 || fail "the new account is not served on $port1"
click_control "$title" $ADD
box_says "One account with this data is already inserted."
type_into "$title" $PORT pop3
click_control "$title" $ADD
sleep 1
shot account-window-port-message
box_says "The POP3 port must be a number from 1 to 65535."
[[ "$(grid_rows | wc -l)" == 1 ]] || fail "a port of letters was added: $(grid_rows)"
# The row clicked fills the boxes; after the next Add a click on it fills them again.
click_row "$title" $GRID 0
[[ "$(control_text "$title" $PORT)" == "$pop_port" ]] || fail "the chosen row did not fill the port"
enabled "$title" $MODIFY && enabled "$title" $DELETE || fail "Modify or Delete disabled with a chosen row"
type_into "$title" $EMAIL bruno@example.org
click_control "$title" $PORT
xdotool key --delay 80 Tab Down Down Down  # the security choice follows the port: from Automatic to STARTTLS
click_control "$title" $ADD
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
greeting="$(timeout 10 python3 -c '
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=5)
print(s.makefile("rb").readline().decode().strip()); s.sendall(b"QUIT\r\n")' $port1)" || fail "no session through $port1"
[[ "$greeting" == "+OK demo POP3 server ready"* ]] || fail "through $port1: $greeting"

echo "--- a server that is VORNA itself is refused"
type_into "$title" $EMAIL carla@example.org
type_into "$title" $SERVER localhost
type_into "$title" $PORT 7501
click_control "$title" $ADD
box_says $'The POP3 server given is VORNA itself (this computer, port 7000 or 7501-7550):\nVORNA would connect to itself. Enter the provider\'s POP3 server.'
[[ "$(grid_rows | wc -l)" == 2 ]] || fail "grid after the refusal: $(grid_rows)"
type_into "$title" $SERVER 127.0.0.1
type_into "$title" $PORT "$pop_port"

echo "--- only the last row can be deleted"
click_row "$title" $GRID 0
[[ "$(control_text "$title" $EMAIL)" == anna@example.org ]] || fail "the row clicked again after Add did not fill the boxes"
click_control "$title" $DELETE
box_says "You can delete only last item from the list."
click_row "$title" $GRID 1
click_control "$title" $DELETE
[[ "$(grid_rows | wc -l)" == 1 ]] || fail "grid after delete: $(grid_rows)"
wait_for 10 closed $port2 || fail "$port2 still listens after the delete"
listening $port1 || fail "$port1 closed by the delete"

echo "--- auto config, clicked twice: the mail client's account is found and pointed at the filter once"
click_control "$title" $AUTO
registry_redirected() { [[ "$(value "$accounts\\00000001" "POP3 Server")" == localhost ]]; }
wait_for 10 registry_redirected || fail "the registry was not rewritten"
expected="$(printf 'anna@example.org | 127.0.0.1 | %s | 7501 | 00000000 | Automatic\nme@example.org | 127.0.0.1 | %s | 7502 | 00000001 | None' "$pop_port" "$pop_port")"
grid_shows "$expected" || fail "grid after auto config, under its box: $(grid_rows)"
shot account-window-auto-config-box
box_says $'Accounts of the mail client that now fetch their mail through VORNA: 1.\nIf the mail client is open, close it and start it again.'
! enabled "$title" $AUTO || fail "auto config still enabled after it ran"
enabled "$title" $RESTORE || fail "restore disabled with a detected account"
click_control "$title" $AUTO
sleep 1
grid_shows "$expected" || fail "grid after the second click: $(grid_rows)"
grep -q $'^Server02=127.0.0.1\r$' "$folder/VORNA.INI" || fail "the real server was lost: $(cat "$folder/VORNA.INI")"
grep -q $'^PortNr02='"$pop_port"$'\r$' "$folder/VORNA.INI" || fail "the real port was lost: $(cat "$folder/VORNA.INI")"
grep -q $'^Detected=1\r$' "$folder/VORNA.INI" || fail "Detected not set: $(cat "$folder/VORNA.INI")"
[[ "$(value "$accounts\\00000001" "POP3 Port")" == "$(printf '0x%x' 7502)" ]] || fail "not redirected to 7502"
wait_for 10 listening $port2 || fail "the detected account is not served on $port2"

echo "--- opened again: a detected account allows restore and nothing else"
drive keys "$title" escape
drive gone "$title" 10 || fail "Escape did not close the window"
drive keys main alt+o c
drive wait "$title" 10 || fail "the window did not open again"
! enabled "$title" $AUTO || fail "auto config enabled with Detected=1"
enabled "$title" $RESTORE || fail "restore disabled with a detected account"
! enabled "$title" $EMAIL || ! enabled "$title" $ADD || fail "hand entry enabled with a detected account"
grid_shows "$expected" || fail "grid: $(grid_rows)"
click_row "$title" $GRID 1
enabled "$title" $SECURITY && enabled "$title" $MODIFY || fail "a detected account's security cannot be changed"
! enabled "$title" $DELETE && ! enabled "$title" $EMAIL || fail "a detected account can be deleted or typed over"
shot account-window-detected

echo "--- restore, asked first: the registry gets its server back, the file keeps the account typed in"
click_control "$title" $RESTORE
asked="$(drive box VORNA no 20)" || fail "no question before restore"
[[ "$(tr -d '\r' <<<"$asked")" == $'Give the mail client\'s accounts their original servers back?\nFrom then on VORNA no longer filters their mail.' ]] \
  || fail "restore question: $asked"
[[ "$(value "$accounts\\00000001" "POP3 Server")" == localhost ]] || fail "No restored the registry"
grid_shows "$expected" || fail "No changed the grid: $(grid_rows)"
click_control "$title" $RESTORE
drive box VORNA yes 20 >/dev/null || fail "no question before restore"
kept="anna@example.org | 127.0.0.1 | $pop_port | 7501 | 00000000 | Automatic"
grid_shows "$kept" || fail "grid under the restore's boxes: $(grid_rows)"
enabled "$title" $AUTO && enabled "$title" $EMAIL || fail "hand entry and auto config not offered under the boxes"
shot account-window-restored-box
box_says "Account restored with the original definition."
box_says "Restart the email client to give back it effective."
box_says $'Warning!!! From now VORNA is inactive.\nDon\'t will be possible receive electronic mails.'
[[ "$(value "$accounts\\00000001" "POP3 Server")" == 127.0.0.1 ]] || fail "the registry was not restored"
[[ "$(value "$accounts\\00000001" "POP3 Port")" == "$(printf '0x%x' "$pop_port")" ]] || fail "the real port was not restored"
[[ "$(value "$accounts\\00000001" "POP3 Timeout")" == 0x3c ]] || fail "timeout not 60 after restore"
[[ "$(accounts_section)" == "$(printf '[Accounts]\nDetected=0\nRegKey01=00000000\nServer01=127.0.0.1\nPortNr01=%s\nEmailA01=anna@example.org\nSecurity01=auto' "$pop_port")" ]] \
  || fail "Accounts section: $(accounts_section)"
grid_shows "$kept" || fail "grid after restore: $(grid_rows)"
enabled "$title" $AUTO || fail "auto config disabled after restore"
wait_for 10 closed $port2 || fail "$port2 still listens after restore"
listening $port1 || fail "the account typed in is no longer served after restore"

echo "--- in Italian"
drive keys "$title" escape
drive gone "$title" 10 || fail "Escape did not close the window"
drive keys main alt+o l i
drive keys main alt+o c
drive wait "Configurazione account" 10 || fail "no Italian window"
enabled "Configurazione account" $AUTO || fail "auto config disabled on reopening after restore"
shot account-window-italian
type_into "Configurazione account" $EMAIL anna@example.org
type_into "Configurazione account" $SERVER "   "
type_into "Configurazione account" $PORT 110
click_control "Configurazione account" $ADD
box_says "Tutti i campi debbono essere riempiti."
type_into "Configurazione account" $SERVER 127.0.0.1
type_into "Configurazione account" $PORT 70000
click_control "Configurazione account" $ADD
sleep 1
shot account-window-italian-port-message
box_says "La porta POP3 deve essere un numero da 1 a 65535."
[[ "$(drive grid "Configurazione account" $GRID | tr -d '\r')" == "${kept/Automatic/Automatica}" ]] || fail "a refused entry was added"
stop_filter
drive gone main 20 || fail "the control command did not end the filter"
echo "account window: OK"
