# Helpers of the end-to-end tests that drive VORNA.exe (and Narvel.exe) in a Wine desktop
# as a person would: real clicks and typing through the X server (xdotool), what the
# windows show read back through ui_driver.exe. Sourced; the caller sets wine, driver,
# desktop and shots (for VORNA.exe also folder and control_port) and exports UI_DESKTOP
# (and VORNA_PORT_OFFSET).

drive() { "$wine" "$driver" "$@"; }
shot() { import -window root "$shots/$1.png"; }
listening() { (exec 3<>/dev/tcp/127.0.0.1/$1) 2>/dev/null; }
closed() { ! listening "$1"; }
wait_for() {  # wait_for <seconds> <command...>
  local until=$((SECONDS + $1)); shift
  until "$@"; do ((SECONDS < until)) || return 1; sleep 0.2; done
}
filter_pids=()
start_filter() {
  (cd "$folder" && exec "$wine" explorer /desktop="$desktop","${desktop_size:-800x600}" VORNA.exe \
     </dev/null >/dev/null 2>&1) &
  filter_pids+=($!)
}
control_command() { bash "$root/scripts/stop-filter.sh" "$control_port" 2>/dev/null || true; }
# Ends the filter through its control port and waits until it is gone, so that the next
# test's program is not refused as a second copy; one that will not end is killed.
stop_filter() {
  control_command
  drive gone main 20 >/dev/null 2>&1 && return 0
  "$wine" taskkill /f /im VORNA.exe >/dev/null 2>&1 || true
  kill "${filter_pids[@]}" 2>/dev/null || true
}
desktop_window() { xdotool search --name "^$desktop - Wine desktop\$" | head -1; }
xclick() {  # xclick <x> <y> <xdotool commands...>: at a point of the Wine desktop
  local x="$1" y="$2"; shift 2
  xdotool mousemove --window "$(desktop_window)" "$x" "$y" "$@"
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
enabled() { [[ "$(drive enabled "$1" "$2")" == 1* ]]; }
control_text() { drive text "$1" "$2" | tr -d '\r'; }
