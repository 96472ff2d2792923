#!/usr/bin/env bash
# First start of the filter in a program folder whose VORNA.INI names only the DNS
# server: it must add the defaults, create VORNA.DAT for its own version, ask whether
# to configure the accounts (answered No here), keep running until its control command,
# and leave the stored language alone on the next start. A data file without a version
# line ends start-up with an error.
# Usage: first_start.sh <program> <expected version> [runner...]
# With a runner (Wine) the message boxes are answered by $UI_DRIVER.
set -euo pipefail
program="$1"; version="$2"; shift 2
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
folder="$(mktemp -d)"
cp "$program" "$folder/"
name="$(basename "$program")"
# The ports are moved out of the way of a filter that may run on this machine.
offset="$(bash "$(dirname "${BASH_SOURCE[0]}")/port_offset.sh" first_start)"  # this test's own ports
control_port=$((7000 + offset)); version_port=$((offset + 300))

# The version server answers that it knows nothing newer: no question at start-up.
python3 "$root/tests/e2e/version_server.py" "$version_port" 'reply:1|99.99.99|99.99.99' >/dev/null 2>&1 &
version_pid=$!
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/$version_port) 2>/dev/null && break; sleep 0.05; done
trap 'kill $version_pid 2>/dev/null; rm -rf "$folder"' EXIT

fail() { echo "FAIL: $*"; echo "--- output"; cat "$folder/out.txt" 2>/dev/null || true; exit 1; }

# The program sees ProgramFiles=C:\Programmi, as on an Italian system. Wine derives a
# 64-bit process's ProgramFiles from ProgramW6432, so under Wine that one is set.
start() {
  if (($#)); then
    (cd "$folder" && VORNA_PORT_OFFSET=$offset "$@" cmd /c "set ProgramW6432=C:\\Programmi&& $name" \
       </dev/null >"$folder/out.txt" 2>&1) &
  else
    (cd "$folder" && ProgramFiles='C:\Programmi' XDG_RUNTIME_DIR="$folder" VORNA_PORT_OFFSET=$offset \
       "./$name" </dev/null >"$folder/out.txt" 2>&1) &
  fi
  pid=$!
}

# Answers a Windows box (Linux asks on the terminal, where nobody answers: No).
answer() {  # answer <button> <expected start of the text> [runner...]
  local button="$1" text="$2"; shift 2
  (($#)) || return 0
  local shown
  shown="$("$@" "$UI_DRIVER" box VORNA "$button" 60)" || fail "no message box"
  [[ "$shown" == "$text"* ]] || fail "message box: $shown"
}

# Runs until the control port listens, then ends the program with the control command.
run_until_stopped() {  # run_until_stopped <entry 4 text> [runner...]
  local question="$1"; shift
  start "$@"
  answer no "$question" "$@"
  for _ in $(seq 300); do
    (exec 3<>/dev/tcp/127.0.0.1/$control_port) 2>/dev/null && break
    kill -0 $pid 2>/dev/null || fail "the program ended"
    sleep 0.1
  done
  if (($# == 0)); then  # on Linux the version check's outcome is one line, soon
    for _ in $(seq 50); do grep -q '^version check:' "$folder/out.txt" && break; sleep 0.1; done
  fi
  bash "$root/scripts/stop-filter.sh" $control_port || fail "no control port"
  wait $pid || fail "the program ended with an error"
}

printf '[VORNA]\r\nDNSServer=127.0.0.1\r\nVersionServer=127.0.0.1:'"$version_port"'\r\n' >"$folder/VORNA.INI"
run_until_stopped "Gli account di posta elettronica non sono configurati" "$@"
printf '[VORNA]\r\nDNSServer=127.0.0.1\r\nVersionServer=127.0.0.1:'"$version_port"'\r\nLanguage=1\r\n[Accounts]\r\nDetected=0\r\n' >"$folder/expected.ini"
cmp -s "$folder/expected.ini" "$folder/VORNA.INI" || fail "VORNA.INI: $(od -c "$folder/VORNA.INI")"
[[ "$(sed -n 3p "$folder/VORNA.DAT" | tr -d '\r')" == "$version" ]] || fail "VORNA.DAT line 3"

printf '[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\nVersionServer=127.0.0.1:'"$version_port"'\r\n[Accounts]\r\nDetected=0\r\n' >"$folder/VORNA.INI"
run_until_stopped "The email's accounts aren't configured" "$@"
grep -q 'Language=2' "$folder/VORNA.INI" || fail "the stored language was replaced"
if (($# == 0)); then  # on Linux the outcome of the version check is one line
  grep -q '^version check: the version server has no information$' "$folder/out.txt" || fail "no version check line"
fi

printf 'VORNA Data File\r\n' >"$folder/VORNA.DAT"
start "$@"
answer ok "9 The data file VORNA.DAT has no data version" "$@"
if wait $pid; then fail "a data file without version must stop start-up"; fi
grep -q ' - 9 - .* in Main' "$folder/VORNA.LOG" || fail "no start-up error in VORNA.LOG"
echo "first start: OK"
