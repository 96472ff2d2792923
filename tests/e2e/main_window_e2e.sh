#!/usr/bin/env bash
# VORNA.exe under Wine, driven as a person would drive it: in a Wine desktop with a
# taskbar, a real double-click on the notification-area icon, menus through Alt and
# their underlined letters, the hidden gesture by mouse and keyboard through the X
# server (xdotool), the close button and the task manager's close request; mail fetched
# through the filter from a POP3 server of the test's own, with the blocklists served by
# the test's dnsmasq. Screenshots go to build/windows/tests/screenshots.
# Usage: main_window_e2e.sh <VORNA.exe> <version> <dns port> <fake_updater.exe>   (under Wine)
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
begin_test main_window_e2e
begin_desktop 800x560
install_program "$1"
version="$2"; updater="$4"
export VORNA_DNS_PORT="$3"  # the dnsmasq of the CTest fixture
main_shown() { [[ "$(drive visible main)" == 1* ]]; }
main_hidden() { [[ "$(drive visible main)" == 0* ]]; }
panel_shown() { [[ "$(drive visible "Control Panel")" == 1* ]]; }
settings() {  # settings <Language> <Detected>
  crlf_lines '[VORNA]' "Language=$1" DNSServer=127.0.0.1 "VersionServer=127.0.0.1:$version_port" '[Accounts]' \
    "Detected=$2" RegKey01=00000001 Server01=127.0.0.1 "PortNr01=$pop_port" EmailA01=me@example.net >"$folder/VORNA.INI"
}

start_pop3_server "$root/tests/pop3/mailbox"
start_version_server

echo "--- start: hidden window, icon, listeners"
settings 1 1
start_filter
drive wait main 60 || fail "no main window"
wait_for 30 listening $filter_port || fail "port $filter_port is not listening"
listening $control_port || fail "control port $control_port is not listening"
! main_shown || fail "the main window must start hidden"

echo "--- a second copy is refused with entry 3"
start_filter
box="$(drive box VORNA ok 60)" || fail "no box from the second copy"
[[ "$box" == "Procedura già in esecuzione." ]] || fail "second copy said: $box"

echo "--- double-click on the icon shows the window"
drive tray-dblclick
wait_for 10 main_shown || fail "double-click did not show the window"
labels="$(drive labels)"
grep -q '\[ Versione: '"$version"' \]' <<<"$labels" || fail "version label: $labels"
read -r left0 width0 _ <<<"$(sed -n 1p <<<"$labels")"
read -r left1 _ <<<"$(sed -n 2p <<<"$labels")"
((left1 == left0 + width0 + 3)) || fail "date label not 45 twips after the version label: $labels"
sleep 1.2
[[ "$(drive labels | sed -n 2p)" != "$(sed -n 2p <<<"$labels")" ]] || fail "the clock did not move"
shot main-window-italian

echo "--- mail through port $filter_port"
/usr/bin/python3 "$root/tests/pop3/raw_compare.py" "$pop_port" "$filter_port" >"$folder/fetch.txt" \
  || fail "fetch: $(cat "$folder/fetch.txt")"
cat "$folder/fetch.txt"
grep -q 'message 1: clean, byte for byte' "$folder/fetch.txt" || fail "clean message changed"
grep -q 'message 2: tagged' "$folder/fetch.txt" || fail "listed relay not tagged"

echo "--- language switch: Opzioni, Lingua, Inglese"
drive keys main alt+o l n
wait_for 10 grep -q 'Language=2' "$folder/VORNA.INI" || fail "Language not written"
expected="$(printf '[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\nVersionServer=127.0.0.1:'"$version_port"'\r\n[Accounts]\r\nDetected=1\r\n')"
[[ "$(head -c ${#expected} "$folder/VORNA.INI")" == "$expected" ]] || fail "VORNA.INI: $(od -c "$folder/VORNA.INI")"
drive labels | grep -q '\[ Version: '"$version"' \]' || fail "version label not in English"
shot main-window-english

echo "--- About closes itself"
drive keys main alt+h a
drive wait "About VORNA" 10 || fail "no About window"
shot about-window
sleep 3
[[ "$(drive visible "About VORNA")" == 1* ]] || fail "About closed too early"
drive gone "About VORNA" 6 || fail "About did not close after 5 seconds"

echo "--- hidden gesture by mouse and keyboard: Shift held, right-clicks at a person's pace"
read -r background_x background_y menu_x menu_y <<<"$(drive where)"
shift_right_clicks() {  # 120 ms apart: pairs of them arrive as double-clicks
  xclick "$background_x" "$background_y" keydown shift sleep 0.2 click --repeat "$1" --delay 120 3 sleep 0.2 keyup shift
}
plain_click() { xclick "$background_x" "$background_y" click 1; }
shift_right_clicks 4; plain_click; shift_right_clicks 4; plain_click
# Input is handled in order: once a click on the menu bar after them has opened its
# menu, those clicks have been handled too.
xclick "$menu_x" "$menu_y" click 1
drive wait menu 10 || fail "the menu bar did not answer a click"
panel_shown && fail "panel opened without five Shift+right-clicks in a row"
drive keys main escape escape
drive gone menu 10 || fail "the menu did not close"
shift_right_clicks 5
wait_for 10 panel_shown || fail "five Shift+right-clicks did not open the panel"
# The panel was created by the first lookup row, while mail was fetched: its socket grid
# is as it was then, until Refresh.
sockets="$(drive grid "Control Panel" $IDC_PANEL_MFGS)"
[[ "$(wc -l <<<"$sockets")" == 5 ]] || fail "socket grid: $sockets"
drive keys "Control Panel" alt+r; sleep 0.5
sockets="$(drive grid "Control Panel" $IDC_PANEL_MFGS)"
echo "$sockets"
grep -q '^me@example.net | 7501 | sckListening$' <<<"$sockets" || fail "socket grid: $sockets"
grep -q '^Server POP | 110 | sckClosed$' <<<"$sockets" || fail "socket grid: $sockets"
grep -q '^Fine Programma | 7000 | sckListening$' <<<"$sockets" || fail "socket grid: $sockets"
lookups="$(drive grid "Control Panel" $IDC_PANEL_MFGB)"
grep -q '^66\.2\.0\.192\.sbl\.spamhaus\.org | Address: 127\.0\.0\.2' <<<"$lookups" || fail "block-list grid: $lookups"
shot control-panel-sockets
drive tab; sleep 0.5
# Under the lookup record, each zone's health as the engine saw it, asked again while in view.
health="$(drive grid "Control Panel" $IDC_PANEL_ZONES)"
echo "$health"
[[ "$(wc -l <<<"$health")" == 16 ]] || fail "zone health grid, one row per built-in zone: $health"
grep -q '^sbl\.spamhaus\.org | answering: lists [0-9]*% of addresses ([0-9]* of [0-9]*) | [0-9][0-9]:[0-9][0-9]:[0-9][0-9]$' \
  <<<"$health" || fail "zone health grid: $health"
shot control-panel-blocklists

echo "--- File, Exit and the close button only hide; the task manager's close asks entry 27"
drive keys main alt+f e
wait_for 10 main_hidden || fail "Exit did not hide the window"
listening $filter_port || fail "Exit ended the filter"
drive tray-dblclick
wait_for 10 main_shown || fail "double-click did not show the window again"
drive close-button
wait_for 10 main_hidden || fail "the close button did not hide the window"
drive close &
box="$(drive box VORNA no 30)" || fail "no question on the task manager's close"
[[ "$box" == "WARNING!!! The interruption of VORNA yield"* ]] || fail "entry 27: $box"
# The window answering a later request shows that the close was handled and left it alive.
drive labels >/dev/null || fail "No ended the filter"
listening $filter_port || fail "No ended the filter"
drive close &
drive box VORNA yes 30 >/dev/null || fail "no question the second time"
drive gone main 20 || fail "Yes did not end the filter"
wait_for 20 closed $filter_port || fail "port still open after Yes"

echo "--- entry 4 answered No configures nothing and serves the accounts VORNA.INI holds"
settings 2 0
start_filter
box="$(drive box VORNA no 60)" || fail "no entry 4 question"
[[ "$box" == "The email's accounts aren't configured"* ]] || fail "entry 4: $box"
wait_for 30 listening $control_port || fail "control port not listening"
wait_for 10 listening $filter_port || fail "the account VORNA.INI holds is not served after No"
grep -q $'^Detected=0\r$' "$folder/VORNA.INI" || fail "No changed Detected: $(cat "$folder/VORNA.INI")"

echo "--- the control command ends the filter"
control_command
drive gone main 20 || fail "the control command did not end the filter"

echo "--- a port that cannot be opened is reported and the filter keeps running"
settings 2 1
background /usr/bin/python3 -c "
import socket, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('127.0.0.1', $filter_port)); s.listen(); time.sleep(60)"
blocker=$last_pid
wait_for 10 listening $filter_port || fail "could not occupy port $filter_port"
start_filter
box="$(drive box VORNA ok 60)" || fail "no error box for the busy port"
grep -q 'Routine: Errore ' <<<"$box" || fail "error box: $box"
grep -q 'Local port .* cannot be opened.* in Main' "$folder/VORNA.LOG" || fail "no start-up error in VORNA.LOG"
wait_for 20 listening $control_port || fail "the filter did not keep running"
control_command
drive gone main 20 || fail "the filter did not end"
kill $blocker; wait $blocker 2>/dev/null || true

echo "--- the end of the Windows session ends the filter without asking"
settings 2 1
start_filter
wait_for 30 listening $filter_port || fail "port $filter_port is not listening"
drive end-session
drive gone main 20 || fail "the session's end did not end the filter"

echo "--- Online update: nothing without Narvel.exe, else a warning, then it starts and the filter ends"
start_filter
drive wait main 60 || fail "no main window"
drive tray-dblclick; sleep 1
drive keys main alt+h o; sleep 1
main_shown || fail "Online update without Narvel.exe changed something"
cp "$updater" "$folder/Narvel.exe"
warning=$'VORNA stops during the update: mail is not filtered until the update is done.\nContinue?'
drive keys main alt+h o
[[ "$(drive box VORNA no 20 | tr -d '\r')" == "$warning" ]] || fail "no warning before the update"
sleep 1
main_shown || fail "No to the warning ended the filter"
[[ ! -e "$folder/Narvel.started" ]] || fail "No to the warning started Narvel.exe"
drive keys main alt+h o
[[ "$(drive box VORNA yes 20 | tr -d '\r')" == "$warning" ]] || fail "no warning before the update"
drive gone main 20 || fail "the filter did not end for the update"
wait_for 20 test -f "$folder/Narvel.started" || fail "Narvel.exe was not started"
echo "main window: OK"
