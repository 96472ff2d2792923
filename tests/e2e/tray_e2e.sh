#!/usr/bin/env bash
# VORNA.exe's tray icon and its windows under Wine, used as a person would: mail fetched
# through the filter, the tip and the main window then say what was judged; the icon's
# menu by a real right-click (the window, the recent messages, the account window, Exit
# that asks first); one double-click restores the minimized main window; the lamps after
# the window was made narrow and wide by dragging its edge; a minimized tool window
# brought back by its taskbar button while the main window is hidden; in English and in
# Italian.
# Screenshots go to build/windows/tests/screenshots.
# Usage: tray_e2e.sh <VORNA.exe>   (under Wine)
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
begin_test tray_e2e
begin_desktop 800x560
install_program "$1"
main_shown() { [[ "$(drive visible main)" == 1* ]]; }
main_hidden() { [[ "$(drive visible main)" == 0* ]]; }
not_iconic() { [[ "$(drive iconic "$1")" == 0* ]]; }
menu_open() { drive wait menu 10; }
right_click_icon() {
  local x y
  read -r x y <<<"$(drive tray-point)"
  xclick "$x" "$y" click 3
  menu_open || fail "no menu on a right-click of the icon"
  sleep 0.5
}
# Keys for the open menu go in as the other tests' menu keys do (without a window
# manager, X keys from outside reach a menu only while the pointer happens to rest on it).
menu_keys() { drive keys menu "$@"; }
status_says() { grep -qF "$1" <<<"$(drive status)"; }

# Three messages without relay addresses (no lookups): one clean, two tagged.
mailbox="$work/mailbox"; mkdir -p "$mailbox"
crlf_lines 'From: Friend <friend@example.org>' 'Subject: Lunch' '' 'See you at noon.' >"$mailbox/1.eml"
crlf_lines 'From: Seller <seller@example.com>' 'Subject: Prices' '' 'Cheap viagra today.' >"$mailbox/2.eml"
crlf_lines 'From: Nobody <nobody@example.com>' '' 'No subject at all.' >"$mailbox/3.eml"
start_pop3_server "$mailbox"
# No version server listens: the check fails (its box is answered), and the control
# panel's update row shows the error, through a Reset too.
crlf_lines '[VORNA]' Language=2 DNSServer=127.0.0.1 "VersionServer=127.0.0.1:$version_port" '[Accounts]' \
  Detected=1 RegKey01=00000000 Server01=127.0.0.1 "PortNr01=$pop_port" EmailA01=me@example.net >"$folder/VORNA.INI"

echo "--- the status after a fetch: three judged, two tagged"
start_filter
drive wait main 60 || fail "no main window"
drive box VORNA ok 60 >/dev/null || fail "no box for the failed version check"
wait_for 30 listening $filter_port || fail "port $filter_port is not listening"
status_says "Accounts served: 1 - messages judged today: 0, tagged: 0" || fail "status at start: $(drive status)"
python3 - "$filter_port" <<'PY' || fail "fetch through the filter"
import poplib, sys
box = poplib.POP3("127.0.0.1", int(sys.argv[1]), timeout=30)
box.user("me"); box.pass_("pw")
for n in range(1, len(box.list()[1]) + 1):
    box.retr(n)
box.quit()
PY
wait_for 10 status_says "messages judged today: 3, tagged: 2" || fail "status after the fetch: $(drive status)"
status_says "me@example.net - 127.0.0.1:$pop_port (None) - last fetch " || fail "account line: $(drive status)"
status_says ": 3 messages, 2 tagged" || fail "account line: $(drive status)"
status_says 'Last tagged message, ' || fail "last tagged: $(drive status)"
status_says 'nobody@example.com - "" - reason: Only Head' || fail "last tagged: $(drive status)"
# The tip shows when the pointer rests on the icon.
read -r icon_x icon_y <<<"$(drive tray-point)"
xclick "$icon_x" "$icon_y"
sleep 2
shot tray-tip-english

echo "--- the icon's menu: Escape closes it; its first item shows the window"
right_click_icon
shot tray-menu-english
menu_keys escape
drive gone menu 10 || fail "Escape did not close the menu"
main_hidden || fail "the window showed without being asked"
right_click_icon
menu_keys down enter  # the first item
wait_for 10 main_shown || fail "Open VORNA did not show the window"
shot main-window-status-english

echo "--- the control panel's Reset keeps the update row's state"
read -r background_x background_y _ <<<"$(drive where)"
xclick "$background_x" "$background_y" keydown shift sleep 0.2 click --repeat 5 --delay 120 3 sleep 0.2 keyup shift
drive wait "Control Panel" 10 || fail "five Shift+right-clicks did not open the panel"
update_row() { drive grid "Control Panel" $IDC_PANEL_MFGS | grep '^Aggiornamenti'; }
update_row_is() { [[ "$(update_row)" == "$1" ]]; }
wait_for 5 update_row_is "Aggiornamenti | 30000 | sckError" || fail "update row: $(update_row)"
drive keys "Control Panel" alt+s
sleep 1
update_row_is "Aggiornamenti | 30000 | sckError" || fail "update row after Reset: $(update_row)"
drive keys "Control Panel" alt+r
sleep 1
update_row_is "Aggiornamenti | 30000 | sckError" || fail "update row at the refresh after Reset: $(update_row)"
drive keys "Control Panel" escape
drive gone "Control Panel" 10 || fail "Escape did not close the control panel"

echo "--- narrowed and widened again by its edge: the lamps come back whole"
lamps_at_right() {  # lamps_at_right: each lamp where the window's width puts it, shown
  local out width; out="$(drive lamps)"; width="$(sed -n 's/^width //p' <<<"$out")"
  [[ "$(grep -v width <<<"$out" | sort -n)" == "$(printf '%s 1\n%s 1' $((width - 59)) $((width - 35)))" ]]
}
labels_clear_of_lamps() {  # no label reaches under the first lamp
  local width end; width="$(drive lamps | sed -n 's/^width //p')"
  while read -r left label_width _; do
    end=$((left + label_width)); ((end <= width - 59)) || return 1
  done < <(drive labels | head -2)
}
lamps_at_right || fail "lamps: $(drive lamps)"
read -r left top right bottom <<<"$(drive rect main)"
edge_y=$(((top + bottom) / 2))
xclick $((right - 2)) "$edge_y" mousedown 1 mousemove --window "$(desktop_window)" $((left + 260)) "$edge_y" mouseup 1
sleep 1
read -r _ _ narrow_right _ <<<"$(drive rect main)"
((narrow_right - left < 400)) || fail "the window was not narrowed: $(drive rect main)"
labels_clear_of_lamps || fail "a label covers the lamps: $(drive labels) / $(drive lamps)"
lamps_at_right || fail "lamps in the narrow window: $(drive lamps)"
shot main-window-narrow
xclick $((narrow_right - 2)) "$edge_y" mousedown 1 mousemove --window "$(desktop_window)" $((left + 640)) "$edge_y" mouseup 1
sleep 1.5  # a tick of the clock, which redraws its label
read -r _ _ wide_right _ <<<"$(drive rect main)"
((wide_right - left > 600)) || fail "the window was not widened: $(drive rect main)"
lamps_at_right || fail "lamps after widening: $(drive lamps)"
labels_clear_of_lamps || fail "labels after widening: $(drive labels)"
shot main-window-widened

echo "--- minimized, one double-click on the icon restores the window"
drive keys main alt+space n
wait_for 10 test "$(drive iconic main)" == 1 || fail "the window was not minimized"
drive tray-dblclick
wait_for 10 not_iconic main || fail "one double-click did not restore the minimized window"
main_shown || fail "the window is not shown after the double-click"

echo "--- the icon's menu opens the recent messages, a tool window with a taskbar button"
right_click_icon
menu_keys down down enter  # the item after the separator
drive wait "Recent messages" 10 || fail "the menu did not open the recent messages"
[[ "$(drive appwindow "Recent messages")" == 1 ]] || fail "the recent messages ask for no taskbar button"
drive keys "Recent messages" escape
drive gone "Recent messages" 10 || fail "Escape did not close the recent messages"

echo "--- a tool window minimized while the main window is hidden comes back from the taskbar"
title="Account configuration"
right_click_icon
menu_keys down down down enter
drive wait "$title" 10 || fail "the menu did not open the account window"
[[ "$(drive appwindow "$title")" == 1 ]] || fail "the account window asks for no taskbar button"
drive keys main alt+f e
wait_for 10 main_hidden || fail "File, Exit did not hide the main window"
drive keys "$title" alt+space n
wait_for 10 test "$(drive iconic "$title")" == 1 || fail "the account window was not minimized"
buttons="$(drive taskbar)"
echo "$buttons"
shot taskbar-minimized-tool-window
button="$(grep -F "[$title]" <<<"$buttons")" || fail "no taskbar button for the account window: $buttons"
read -r button_x button_y _ <<<"$button"
xclick "$button_x" "$button_y" click 1
wait_for 10 not_iconic "$title" || fail "the taskbar button did not restore the account window"
drive keys "$title" escape
drive gone "$title" 10 || fail "Escape did not close the account window"

echo "--- in Italian: the menu, the status, Exit asked and answered No, then Yes"
drive tray-dblclick
wait_for 10 main_shown || fail "double-click did not show the window"
drive keys main alt+o l i
wait_for 10 status_says "Account serviti: 1 - messaggi esaminati oggi: 3, contrassegnati: 2" || fail "status: $(drive status)"
shot main-window-status-italian
xclick "$icon_x" "$icon_y"
sleep 2
shot tray-tip-italian
right_click_icon
shot tray-menu-italian
menu_keys up enter  # the last item
asked="$(drive box VORNA no 20)" || fail "Exit did not ask"
[[ "$asked" == $'Finché VORNA non sarà avviato di nuovo, il client di posta non potrà ricevere la posta.\nChiudere VORNA?' ]] \
  || fail "Exit asked: $asked"
sleep 1
listening $filter_port || fail "No ended the filter"
drive wait main 5 || fail "No ended the filter"
right_click_icon
menu_keys up enter
drive box VORNA yes 20 >/dev/null || fail "Exit did not ask the second time"
drive gone main 20 || fail "Yes did not end the filter"
wait_for 20 closed $filter_port || fail "port $filter_port still open after Exit"
echo "tray: OK"
