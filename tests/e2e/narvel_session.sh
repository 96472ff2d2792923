# Helpers of the end-to-end tests that drive Narvel.exe under Wine: a web server of the
# test's own, Narvel.ini's entries, releases signed with the build's test key, and runs in
# a Wine desktop. Sourced after harness.sh; the script then begins with
#   begin_narvel_test <name> "$@"
# whose arguments are the scripts' own: <Narvel.exe> <fake_updater.exe> <version>
# <sign-release.sh> <test key>.

begin_narvel_test() {  # sets narvel, fake, version, sign and key; in a Wine desktop
  begin_test "$1" --no-ports
  begin_desktop 800x560
  narvel="$2"; fake="$3"; version="$4"; sign="$5"; key="$6"
  at_end '((program_files_moved == 0)) || program_files "C:\\Program Files"'
}

win() { local p="${1//\//\\}"; printf 'Z:%s' "$p"; }  # Wine's Z: is the Unix root
# The web server of the test's own on 127.0.0.1 (tests/updater/update_server.py): port.
web_server_pid=""
start_web_server() {  # start_web_server <route>=<kind>:<argument> ...
  rm -f "$work/port"
  background /usr/bin/python3 "$root/tests/updater/update_server.py" "$work/port" "$@"
  web_server_pid=$last_pid
  wait_for 10 test -s "$work/port" || fail "no web server"
  port="$(cat "$work/port")"
}
stop_web_server() {  # the last one started
  [[ -n "$web_server_pid" ]] || return 0
  kill "$web_server_pid" 2>/dev/null || true
  wait "$web_server_pid" 2>/dev/null || true
}
new_settings() { printf '[Narvel]\r\n' >"$folder/Narvel.ini"; }
entry() {  # entry <NN> <route> <ClientPath> <ServerPath>
  printf 'RemotePath%s=http://127.0.0.1:%s%s\r\nClientPath%s=%s\r\nServerPath%s=%s\r\n' \
    "$1" "$port" "$2" "$1" "$3" "$1" "$4" >>"$folder/Narvel.ini"
}
# A release: the files of a folder, signed with the build's test key as the maker signs.
sign_release() { bash "$sign" "$key" "$1" "$2" >/dev/null || fail "cannot sign $1"; }
narvel_runs=0
start_narvel() {  # start_narvel <title>: Narvel.exe of $folder in a Wine desktop, as the filter starts it
  # A desktop of its own for each run: one whose last window has just closed may still be
  # ending, and would take a new program with it.
  narvel_runs=$((narvel_runs + 1))
  desktop="${desktop%-run*}-run$narvel_runs"
  export UI_DESKTOP="$desktop"
  rm -f "$folder/Narvel.started"
  (cd "$folder" && exec "${runner[@]}" explorer /desktop="$desktop,$desktop_size" Narvel.exe </dev/null >/dev/null 2>&1) &
  drive wait "$1" 60 >/dev/null || fail "no window titled '$1'"
  sleep 1
}
# Wine sets ProgramFiles in every process from the prefix's ProgramFilesDir: for a start
# as on an Italian system it is C:\Programmi for a moment, and given back in any case.
program_files() { reg_set 'HKLM\Software\Microsoft\Windows\CurrentVersion' /v ProgramFilesDir /d "$1"; }
program_files_moved=0
start_narvel_italian() {  # start_narvel_italian <title>
  program_files 'C:\Programmi'; program_files_moved=1
  start_narvel "$1"
  program_files 'C:\Program Files' && program_files_moved=0
}
upgrade() {  # a click into the window's list (it may not be the active window), then
  # Return: the default button, Upgrade, takes it
  click_control "$1" "$IDC_LOP" || fail "no list in '$1'"
  keys Return
}
list_has() { drive list "$2" "$IDC_LOP" >"$work/list.txt" 2>/dev/null && grep -qF -- " - $1" "$work/list.txt"; }
# Waits for the run's closing line, its one box (when expected) and the program's end.
finished() {  # finished <title> <closing line> [expected box texts...]
  local title="$1" closing="$2"; shift 2
  wait_for 120 list_has "$closing" "$title" || fail "no closing line '$closing'"
  cat "$work/list.txt"
  if (($#)); then
    local text; text="$(drive box Narvel ok 30)" || fail "no error box"
    for expected in "$@"; do [[ "$text" == *"$expected"* ]] || fail "the box lacks '$expected': $text"; done
  fi
  drive gone "$title" 30 >/dev/null || fail "the program did not end after its run"
}
listed() { grep -qF -- " - $1" "$work/list.txt" || fail "the list lacks '$1'"; }
# The filter (fake_updater.exe as VORNA.exe, which leaves Narvel.started) runs again.
filter_restarted() { wait_for 20 test -f "$folder/Narvel.started" || fail "the filter was not started again"; }
same() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }
holds() { [[ "$(cat "$1" 2>/dev/null)" == "$2" ]] || fail "$1 holds '$(cat "$1" 2>/dev/null)', not '$2'"; }
