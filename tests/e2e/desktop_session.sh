# Real input to the programs in a Wine desktop, as a person gives it: clicks and typing
# through the X server (xdotool) at points ui_driver.exe reads off the windows. Sourced
# by begin_desktop (harness.sh), which names the desktop.

poll_seconds=0.2  # each look through ui_driver.exe starts a Wine process
desktop_window() { xdotool search --name "^$desktop - Wine desktop\$" | head -1; }
xclick() {  # xclick <x> <y> <xdotool commands...>: at a point of the Wine desktop
  local x="$1" y="$2"; shift 2
  xdotool mousemove --window "$(desktop_window)" "$x" "$y" "$@"
}
# A window just opened from a menu, brought to the front before clicks go to it: on a
# busy machine the main window's activation, asked for before the menu opened it, can
# land after it and cover it.
opened_in_front() {  # opened_in_front <window> <what failed>: fails the test otherwise
  drive wait "$1" 10 || fail "$2"
  drive front "$1" || fail "the window is not in front"
}
click_control() {  # click_control <window> <control id>
  local x y
  read -r x y <<<"$(drive point "$1" "$2")" || return 1
  xclick "$x" "$y" click 1
  sleep 0.3
}
click_row() {  # click_row <window> <list view id> <row from 0>
  local x y
  read -r x y <<<"$(drive row-point "$1" "$2" "$3")" || return 1
  xclick "$x" "$y" click 1
  sleep 0.3
}
type_into() {  # type_into <window> <edit id> <text>: clicked, emptied, typed
  click_control "$1" "$2"
  xdotool key --delay 20 End shift+Home BackSpace
  xdotool type --delay 25 "$3"
  sleep 0.2
}
keys() {  # keys <key>...: real key presses into the Wine desktop
  xdotool windowfocus --sync "$(desktop_window)" 2>/dev/null || true
  xdotool key --delay 150 "$@"
}
enabled() { [[ "$(drive enabled "$1" "$2")" == 1* ]]; }
control_text() { drive text "$1" "$2"; }
