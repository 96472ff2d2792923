#!/usr/bin/env bash
# First start of the filter in a program folder whose VORNA.INI names only the DNS
# server: it must add the defaults, create VORNA.DAT for its own version, ask whether
# to configure the accounts (answered No here), keep running until its control command,
# and leave the stored language alone on the next start. A data file without a version
# line ends start-up with an error.
# Usage: first_start.sh <program> <expected version>
# Under Wine the message boxes are answered by ui_driver.exe.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
begin_test first_start
install_program "$1"
version="$2"
start_version_server

# The program sees ProgramFiles=C:\Programmi, as on an Italian system. Wine derives a
# 64-bit process's ProgramFiles from ProgramW6432, so under Wine that one is set.
start() {
  if ((windows)); then
    start_filter --with "${runner[@]}" cmd /c "set ProgramW6432=C:\\Programmi&& $program_name"
  else
    start_filter --with env ProgramFiles='C:\Programmi' "./$program_name"
  fi
}

# Answers a Windows box (Linux asks on the terminal, where nobody answers: No).
answer() {  # answer <button> <expected start of the text>
  ((windows)) || return 0
  local shown
  shown="$(drive box VORNA "$1" 60)" || fail "no message box"
  [[ "$shown" == "$2"* ]] || fail "message box: $shown"
}

# Runs until the control port listens, then ends the program with the control command.
run_until_stopped() {  # run_until_stopped <entry 4 text>
  start
  answer no "$1"
  wait_for_filter 30
  if ((!windows)); then  # on Linux the version check's outcome is one line, soon
    for _ in $(seq 50); do grep -q '^version check:' "$filter_out" && break; sleep 0.1; done
  fi
  stop_filter
}

crlf_lines '[VORNA]' DNSServer=127.0.0.1 "VersionServer=127.0.0.1:$version_port" >"$folder/VORNA.INI"
run_until_stopped "Gli account di posta elettronica non sono configurati"
crlf_lines '[VORNA]' DNSServer=127.0.0.1 "VersionServer=127.0.0.1:$version_port" Language=1 '[Accounts]' Detected=0 \
  >"$work/expected.ini"
cmp -s "$work/expected.ini" "$folder/VORNA.INI" || fail "VORNA.INI: $(od -c "$folder/VORNA.INI")"
[[ "$(sed -n 3p "$folder/VORNA.DAT" | tr -d '\r')" == "$version" ]] || fail "VORNA.DAT line 3"

crlf_lines '[VORNA]' Language=2 DNSServer=127.0.0.1 "VersionServer=127.0.0.1:$version_port" '[Accounts]' Detected=0 \
  >"$folder/VORNA.INI"
run_until_stopped "The email's accounts aren't configured"
grep -q 'Language=2' "$folder/VORNA.INI" || fail "the stored language was replaced"
if ((!windows)); then  # on Linux the outcome of the version check is one line
  grep -q '^version check: the version server has no information$' "$filter_out" || fail "no version check line"
fi

printf 'VORNA Data File\r\n' >"$folder/VORNA.DAT"
start
answer ok "9 The data file VORNA.DAT has no data version"
if wait "$filter_pid"; then fail "a data file without version must stop start-up"; fi
filter_pid=""
grep -q ' - 9 - .* in Main' "$folder/VORNA.LOG" || fail "no start-up error in VORNA.LOG"
echo "first start: OK"
