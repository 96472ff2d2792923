# The end-to-end tests' common ground, sourced by every script that runs a program of
# ours against servers of the test's own on 127.0.0.1:
#
#   source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
#   begin_test first_start          # its folder, its ports, its exports, its cleanup
#   install_program "$1"            # the program under test, in $folder
#   start_version_server            # "no information": no question at start-up
#   start_filter; wait_for_filter   # ... the checks, each ending in fail "why" ...
#   stop_filter
#
# CTest runs the scripts through vorna_add_e2e_test (cmake/Testing.cmake), which passes
# E2E_RUNNER (the Wine wrapper, empty natively), UI_DRIVER (ui_driver.exe) and E2E_SHOTS
# (the screenshots folder). What a test starts is stopped at its end, whatever the end:
# its filter through the control port, what `background` started, then the steps given
# to `at_end`, the last given first. Beside it, sourced by the scripts that need them:
# desktop_session.sh (real input into a Wine desktop; begin_desktop sources it),
# mail_client.sh (the mail client's registry), own_wine_prefix.sh (a prefix of the
# test's own) and narvel_session.sh (Narvel.exe and its web server).
set -euo pipefail

e2e="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$e2e/../.." && pwd)"
source "$e2e/resource_ids.sh"

# begin_test <name> [--no-ports]: <name> is the script's row in port_offset.sh.
# Sets work (a new folder, removed at the end), folder (the program folder in it),
# filter_out (the program's output), runner (array) and windows (1 under Wine), shots;
# and, with ports: offset, dns_port, pop_port, version_port, control_port and filter_port
# (the first account's), exported to the program as VORNA_PORT_OFFSET and VORNA_DNS_PORT.
# Natively XDG_RUNTIME_DIR is a folder of the test's own, so its instance lock is too.
begin_test() {
  test_name="$1"
  work="$(mktemp -d)"
  trap end_test EXIT
  trap 'exit 143' TERM INT HUP  # the cleanup runs also when the test is stopped
  folder="$work/program"; mkdir -p "$folder"
  filter_out="$work/filter-output.txt"
  runner=(); windows=0
  if [[ -n "${E2E_RUNNER:-}" ]]; then runner=("$E2E_RUNNER"); windows=1; fi
  shots="${E2E_SHOTS:-$work/screenshots}"
  unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY  # nothing but loopback, straight
  if [[ "${2:-}" != --no-ports ]]; then
    offset="$(bash "$e2e/port_offset.sh" "$test_name")"
    dns_port=$((offset + 53)); pop_port=$((offset + 110)); version_port=$((offset + 300))
    control_port=$((offset + 7000)); filter_port=$((offset + 7501))
    export VORNA_PORT_OFFSET="$offset" VORNA_DNS_PORT="$dns_port"
  fi
  if ((!windows)); then
    mkdir -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR="$work/runtime"
  fi
}

account_port() { echo $((offset + 7500 + $1)); }  # the filter's port of account <n>

at_end_steps=()
at_end() { at_end_steps+=("$*"); }  # at_end <shell command>: run when the test ends
background_pids=()
background() {  # background <command...>: runs until the test ends; its pid in last_pid
  "$@" &
  last_pid=$!
  background_pids+=("$last_pid")
}

end_test() {
  local status=$? i
  set +e
  stop_running_filter >/dev/null 2>&1
  ((${#background_pids[@]})) && kill "${background_pids[@]}" 2>/dev/null
  for ((i = ${#at_end_steps[@]} - 1; i >= 0; i--)); do eval "${at_end_steps[i]}"; done
  rm -rf "$work"
  exit "$status"
}

# fail <why>: says why, shows what the programs said (the filter's output, VORNA.LOG,
# Narvel.LOG) and, with a display, leaves a screenshot of it; the test ends failed.
fail() {
  echo "FAIL: $*"
  show_file "the program's output" "${filter_out:-}"
  show_file VORNA.LOG "${folder:-}/VORNA.LOG"
  show_file Narvel.LOG "${folder:-}/Narvel.LOG"
  if [[ -n "${DISPLAY:-}" ]]; then shot "${test_name}-failure" 2>/dev/null || true; fi
  exit 1
}
show_file() {  # show_file <title> <file>: when there is something in it
  [[ -s "$2" ]] || return 0
  echo "--- $1"
  cat "$2"
}
shot() { mkdir -p "$shots" && import -window root "$shots/$1.png"; }  # the whole X display

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# Before the time of a moment shown as "until HH:MM": its date, when it falls on another
# day (an hour set aside from late evening ends the next day).
other_day_re='([0-9]{4}/[0-9]{2}/[0-9]{2} )?'
closed() { ! listening "$1"; }
poll_seconds=0.1
wait_for() {  # wait_for <seconds> <command...>: until the command succeeds, tried every poll_seconds
  local until=$((SECONDS + $1)); shift
  until "$@"; do ((SECONDS < until)) || return 1; sleep "$poll_seconds"; done
}
wait_for_port() {  # wait_for_port <port> [seconds, 10]: fails the test when nobody listens
  wait_for "${2:-10}" listening "$1" || fail "nothing listens on port $1"
}

# A Unix path as the program under test takes it (under Wine: C:\..., Z:\...).
program_path() { if ((windows)); then winepath -w "$1" 2>/dev/null; else echo "$1"; fi; }
# The program's window driver (ui_driver.exe), its output without CR.
drive() { "${runner[@]}" "$UI_DRIVER" "$@" | tr -d '\r'; }
box_text_id=65535  # a message box's text: its static control has the id 0xFFFF

# --- the program under test

# install_program <file> [name]: copies it into $folder; program_name is its name there.
install_program() {
  program_name="${2:-$(basename "$1")}"
  cp "$1" "$folder/$program_name"
}
# The program of $folder run from there as the user starts it (natively ./vorna); extra
# words are its command line.
program_command() { if ((windows)); then echo "$program_name"; else echo "./$program_name"; fi; }
run_program() {  # run_program <arguments...>: runs it in $folder to its end
  (cd "$folder" && "${runner[@]}" "$(program_command)" "$@")
}

filter_pid=""; filter_pids=(); desktop=""
# start_filter [--setsid | --with <command...>]: starts the program of $folder, its
# output in $filter_out; its pid in filter_pid. --setsid: with no terminal on any side,
# as a service starts it; --with: through the command given (run in $folder). After
# begin_desktop it starts in that Wine desktop.
start_filter() {
  local launch=("${runner[@]}" "$(program_command)")
  if [[ -n "$desktop" ]]; then
    settle_desktop
    launch=("${runner[@]}" explorer /desktop="$desktop,$desktop_size" "$program_name")
  fi
  case "${1:-}" in
    --setsid) launch=(setsid "${launch[@]}") ;;
    --with) shift; launch=("$@") ;;
  esac
  (cd "$folder" && exec "${launch[@]}" </dev/null >"$filter_out" 2>&1) &
  filter_pid=$!
  filter_pids+=("$filter_pid")
}
# A Wine desktop lives on for a moment after its last program ends, and a program started
# into it then fails ("ShellExecuteEx failed: Internal error"). So with no copy serving,
# the launchers of the earlier copies (the first of them holds the desktop) are waited
# for before the next one starts; a step that wants a second copy beside a running one
# does not wait.
settle_desktop() {
  listening "$control_port" && return 0
  local until=$((SECONDS + 15)) pid
  for pid in "${filter_pids[@]}"; do
    while kill -0 "$pid" 2>/dev/null && ((SECONDS < until)); do sleep 0.1; done
  done
}
# The filter serves: natively it has listed its ports, under Wine its control port listens.
filter_ready() {
  if ((windows)); then listening "$control_port"; else grep -q 'control port' "$filter_out" 2>/dev/null; fi
}
wait_for_filter() {  # wait_for_filter [seconds, 60]: fails the test when it ends or never serves
  local until=$((SECONDS + ${1:-60}))
  until filter_ready; do
    # (The process started in a Wine desktop is the desktop's.)
    [[ -n "$desktop" ]] || kill -0 "$filter_pid" 2>/dev/null || fail "the filter ended"
    ((SECONDS < until)) || fail "the filter did not start"
    sleep 0.1
  done
}
# The control command through scripts/stop-filter.sh, which waits for the process to end;
# the filter must end without an error.
stop_filter() {
  if [[ -n "$desktop" ]]; then stop_filter_in_desktop; return; fi
  bash "$root/scripts/stop-filter.sh" "$control_port" "$filter_pid" || fail "no control port"
  filter_ended
}
filter_ended() {  # waits for the filter's end, which must be without an error
  wait "$filter_pid" || fail "the filter ended with an error"
  filter_pid=""
}
control_command() { bash "$root/scripts/stop-filter.sh" "$control_port" 2>/dev/null || true; }
# In a Wine desktop the process started is the desktop's: the filter is waited for by its
# window. One that will not end is killed, so that the next test's is not refused as a
# second copy.
stop_filter_in_desktop() {
  control_command
  drive gone main 20 >/dev/null 2>&1 && return 0
  "${runner[@]}" taskkill /f /im "$program_name" >/dev/null 2>&1 || true
  kill "${filter_pids[@]}" 2>/dev/null || true
}
stop_running_filter() {  # at the test's end: whatever still runs
  if [[ -n "$desktop" ]]; then
    ((${#filter_pids[@]})) && stop_filter_in_desktop
  elif [[ -n "$filter_pid" ]]; then
    bash "$root/scripts/stop-filter.sh" "$control_port" "$filter_pid"
  fi
}

# begin_desktop [size, 800x600]: the programs started from now on run in a Wine desktop
# of the test's own, which ui_driver.exe works in, and X input (desktop_session.sh) goes to.
begin_desktop() {
  desktop="${test_name//_/-}-$$"
  desktop_size="${1:-800x600}"
  export UI_DESKTOP="$desktop"
  source "$e2e/desktop_session.sh"
}

# --- servers of the test's own on 127.0.0.1

# start_version_server [behaviour]: on version_port (tests/e2e/version_server.py), by
# default answering that it knows nothing newer, so the filter asks nothing at start-up.
# A second call replaces the first server.
version_server_pid=""
start_version_server() {
  if [[ -n "$version_server_pid" ]]; then
    kill "$version_server_pid" 2>/dev/null || true
    wait "$version_server_pid" 2>/dev/null || true
  fi
  background python3 "$e2e/version_server.py" "$version_port" "${1:-reply:1|99.99.99|99.99.99}" >/dev/null 2>&1
  version_server_pid=$last_pid
  wait_for_port "$version_port"
}
# start_pop3_server <folder> [port]: the demo POP3 server serving the .eml files of a folder.
start_pop3_server() {
  background python3 "$root/demo/pop3_server.py" "${2:-$pop_port}" "$1" >/dev/null 2>&1
  wait_for_port "${2:-$pop_port}"
}
# start_dnsmasq: the test blocklists (tests/dns/dnsmasq_fixture.sh) on dns_port.
start_dnsmasq() {
  at_end 'bash "$root/tests/dns/dnsmasq_fixture.sh" stop "$work/dns" >/dev/null 2>&1'
  bash "$root/tests/dns/dnsmasq_fixture.sh" start "$dns_port" "$work/dns"
}
# start_dovecot <mail folder> [<TLS port> <cert> <key>]: Dovecot on pop_port
# (tests/pop3/dovecot_fixture.sh), its state and log in $work/dovecot.
start_dovecot() {
  chmod 755 "$work"  # Dovecot serves the mailbox as its own user
  at_end 'bash "$root/tests/pop3/dovecot_fixture.sh" stop "$work/dovecot"'
  bash "$root/tests/pop3/dovecot_fixture.sh" start "$pop_port" "$work/dovecot" "$@"
}

# A POP3 client (tests/e2e/pop3_client.py).
pop3_greeting() {  # pop3_greeting <port> [seconds, 5]: its first line, or "refused"
  timeout 10 python3 "$e2e/pop3_client.py" greeting "$@"
}
pop3_retrieve() {  # pop3_retrieve <port>: logged in, the reply to RETR 1 (status line and message)
  timeout 30 python3 "$e2e/pop3_client.py" retr "$1"
}

# --- the settings files

# crlf_lines <line>...: the lines as VORNA.INI and VORNA.TXT have them, CR LF ended.
crlf_lines() { printf '%s\r\n' "$@"; }

# The Wine registry, under the runner.
reg_value() {  # reg_value <key> <name>: the data as reg query prints it
  "${runner[@]}" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
reg_set() { "${runner[@]}" reg add "$@" /f >/dev/null 2>&1; }  # reg_set <key> /v <name> [/t <type>] /d <data>
