#!/usr/bin/env bash
# First start of the filter in an empty program folder: it must create VORNA.INI with
# the defaults and VORNA.DAT for its own version, then leave them alone on the next
# start. Usage: first_start.sh <program> <expected version> [runner...]
set -euo pipefail
program="$1"; version="$2"; shift 2
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
cp "$program" "$folder/"
name="$(basename "$program")"
# The program sees ProgramFiles=C:\Programmi, as on an Italian system. Wine derives a
# 64-bit process's ProgramFiles from ProgramW6432, so under Wine that one is set.
# The Linux filter keeps running: it is ended through its control port, with its ports
# moved out of the way of a filter that may run on this machine.
offset=$((40000 + RANDOM % 8000))
run() {
  if (($#)); then
    (cd "$folder" && "$@" cmd /c "set ProgramW6432=C:\\Programmi&& $name" </dev/null >"$folder/out.txt" 2>&1)
    return
  fi
  (cd "$folder" && ProgramFiles='C:\Programmi' XDG_RUNTIME_DIR="$folder" VORNA_PORT_OFFSET=$offset \
     "./$name" </dev/null >"$folder/out.txt" 2>&1) &
  local pid=$!
  for _ in $(seq 100); do
    grep -q 'control port' "$folder/out.txt" 2>/dev/null && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 $pid 2>/dev/null; then
    printf '###FBCGL####HMIVKU###DBWPZNKDP###' >/dev/tcp/127.0.0.1/$((7000 + offset))
  fi
  wait $pid
}

fail() { echo "FAIL: $*"; echo "--- output"; cat "$folder/out.txt" || true; exit 1; }

run "$@" || fail "first start ended with an error"
printf '[VORNA]\r\nLanguage=1\r\n[Accounts]\r\nDetected=0\r\n' >"$folder/expected.ini"
cmp -s "$folder/expected.ini" "$folder/VORNA.INI" || fail "VORNA.INI: $(od -c "$folder/VORNA.INI")"
[[ "$(sed -n 3p "$folder/VORNA.DAT" | tr -d '\r')" == "$version" ]] || fail "VORNA.DAT line 3"

printf '[VORNA]\r\nLanguage=2\r\n[Accounts]\r\nDetected=0\r\n' >"$folder/VORNA.INI"
run "$@" || fail "second start ended with an error"
grep -q 'Language=2' "$folder/VORNA.INI" || fail "the stored language was replaced"

printf 'VORNA Data File\r\n' >"$folder/VORNA.DAT"
if (($#)); then
  # Windows shows the error in a message box: answer it as a person would.
  "$@" "$BOX_DRIVER" VORNA ok 30 >"$folder/box.txt" 2>&1 &
  driver=$!
fi
if run "$@"; then fail "a data file without version must stop start-up"; fi
grep -q ' - 9 - .* in Main' "$folder/VORNA.LOG" || fail "no start-up error in VORNA.LOG"
if (($#)); then
  wait "$driver" || fail "no error box: $(cat "$folder/box.txt")"
  grep -q '^9 .*VORNA.DAT' "$folder/box.txt" || fail "error box text: $(cat "$folder/box.txt")"
  grep -q 'Routine: Errore 9 ' "$folder/box.txt" || fail "error box routine: $(cat "$folder/box.txt")"
fi
echo "first start: OK"
