#!/usr/bin/env bash
# Narvel.exe under Wine, driven as a person would: in a Wine desktop, keys through the X
# server (xdotool), boxes answered, the list read back. A web server of the test's own on
# 127.0.0.1 answers 200, 404, 500, stays silent or cuts a body short. Two runs:
#  - English: several entries and a shared folder; files, backups, list lines,
#    Narvel.LOG, a refused close during the run, the first entry's program restarted;
#  - Italian (ProgramFiles is C:\Programmi while it runs): a self-update whose script replaces Narvel.exe
#    after the updater has ended.
# Screenshots go to <shots>.
# Usage: narvel_e2e.sh <Narvel.exe> <ui_driver.exe> <fake_updater.exe> <version> <shots> <wine>
set -euo pipefail
narvel="$1"; driver="$2"; fake="$3"; version="$4"; shots="$5"; wine="$6"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
folder="$work/program"; shared="$work/shared"
mkdir -p "$folder" "$shared" "$shots"
desktop="narvel-e2e-$$"
export UI_DESKTOP="$desktop"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY  # nothing but loopback, straight
title="Narvel - Version $version"
pids=()
program_files() {  # Wine sets ProgramFiles in every process from this value
  "$wine" reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion' /v ProgramFilesDir /d "$1" /f >/dev/null 2>&1
}
italian=0
cleanup() {
  kill "${pids[@]}" 2>/dev/null || true
  ((italian == 0)) || program_files 'C:\Program Files'
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [[ -f "$folder/Narvel.LOG" ]] && cat "$folder/Narvel.LOG"; exit 1; }
# shot, wait_for and clicks through the X server (click_control)
source "$here/desktop_session.sh"
drive() { "$wine" "$driver" "$@" | tr -d '\r'; }  # texts compared whole, without CR
win() { local p="${1//\//\\}"; printf 'Z:%s' "$p"; }  # Wine's Z: is the Unix root
keys() {  # real key presses into the Wine desktop
  xdotool windowfocus --sync "$(desktop_window)" 2>/dev/null || true
  xdotool key --delay 150 "$@"
}
entry() {  # entry <NN> <route> <ClientPath> <ServerPath>
  printf 'RemotePath%s=http://127.0.0.1:%s%s\r\nClientPath%s=%s\r\nServerPath%s=%s\r\n' \
    "$1" "$port" "$2" "$1" "$3" "$1" "$4" >>"$folder/Narvel.ini"
}
upgrade() {  # a click into the window's list (it may not be the active window), then
  # Return: the default button, Upgrade, takes it
  click_control "$1" 1006 || fail "no list in '$1'"
  keys Return
}
list_has() { drive list "$2" 1006 >"$work/list.txt" 2>/dev/null && grep -qF -- "$1" "$work/list.txt"; }
same() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }
holds() { [[ "$(cat "$1" 2>/dev/null)" == "$2" ]] || fail "$1 holds '$(cat "$1" 2>/dev/null)', not '$2'"; }

printf 'NEW NARVEL BUILD' >"$work/narvel.new"
printf 'DATA v2' >"$work/data.new"
/usr/bin/python3 "$here/../updater/update_server.py" "$work/port" /filter.exe=ok:"$fake" /data.dat=ok:"$work/data.new" \
  /silent=silent:- /missing=status:404 /broken=status:500 /cut=cut:700 /Narvel.exe=ok:"$work/narvel.new" &
pids+=($!)
wait_for 10 test -s "$work/port" || fail "no web server"
port="$(cat "$work/port")"

echo "--- English: several entries, a shared folder, failures of every kind"
cp "$narvel" "$folder/Narvel.exe"
printf 'DATA v1' >"$folder/VORNA.DAT"
printf 'TXT v1' >"$folder/VORNA.TXT"
printf 'B1' >"$folder/broken.dat"
printf 'C1' >"$folder/cut.dat"
printf 'S old' >"$folder/shared.dat"; touch -d '2020-01-01 10:00' "$folder/shared.dat"
printf 'S new' >"$shared/shared.dat"; touch -d '2024-01-01 10:00' "$shared/shared.dat"
printf '[Narvel]\r\n' >"$folder/Narvel.ini"
# Paths outside C:\Programmi are taken to be beside the updater, wherever it is.
entry 01 /filter.exe 'D:\Old\VORNA.exe' "$(win "$shared")\\VORNA.exe"
entry 02 /silent 'D:\Old\slow.dat' 'D:\Old\slow.dat'
entry 03 /data.dat 'D:\Old\VORNA.DAT' 'D:\Old\VORNA.DAT'
entry 04 /missing 'D:\Old\VORNA.TXT' 'D:\Old\VORNA.TXT'
entry 05 /broken 'D:\Old\broken.dat' 'D:\Old\broken.dat'
entry 06 /cut 'D:\Old\cut.dat' 'D:\Old\cut.dat'
entry 07 /never 'D:\Old\shared.dat' "$(win "$shared")\\shared.dat"
(cd "$folder" && exec "$wine" explorer /desktop="$desktop",800x560 Narvel.exe </dev/null >/dev/null 2>&1) &
drive wait "$title" 60 || fail "no window titled '$title'"
sleep 1
shot narvel-english
upgrade "$title"
wait_for 20 list_has "Connecting to computer. (3)" "$title" || fail "the run did not start"
keys alt+F4
drive wait Narvel 20 || fail "closing during the run showed no box"
sleep 0.5
shot narvel-english-close-refused
refusal="$(drive box Narvel ok 20)" || fail "closing during the run showed no box"
[[ "$refusal" == "Upgrade in progress: please wait for it to end before closing." ]] || fail "refusal: $refusal"
drive visible "$title" | grep -q 1 || fail "the window closed during the run"
shot narvel-english-running
# The silent server: Wine reports the receive limit as 12030, Windows as 12002.
drive wait Narvel 60 || fail "no error box for the silent server"
sleep 0.5
shot narvel-english-error-box
text="$(drive box Narvel ok 60)" || fail "no error box for the silent server"
[[ "$text" =~ ^120(02|30)\ .*\(http://127\.0\.0\.1:$port/silent\)$'\n'Routine:\ Aggiorna_Da_Internet$ ]] || fail "box '$text'"
for expected in "404 HTTP status 404 Not Found (http://127.0.0.1:$port/missing)" \
                "500 HTTP status 500 Internal Server Error (http://127.0.0.1:$port/broken)" \
                "62 Transfer cut short: 300 of 1000 bytes received (http://127.0.0.1:$port/cut)"; do
  text="$(drive box Narvel ok 60)" || fail "no error box for $expected"
  [[ "$text" == "$expected"* ]] || fail "box '$text' is not '$expected...'"
  [[ "$text" == *$'\n'"Routine: Aggiorna_Da_Internet" ]] || fail "box '$text' names no routine"
done
wait_for 90 list_has "Aggiornamento terminato" "$title" || fail "no closing line"
shot narvel-english-finished
cat "$work/list.txt"
line='^[0-3][0-9]/[01][0-9]/20[0-9][0-9] - [0-2][0-9]:[0-5][0-9]:[0-5][0-9] - '
for text in "Looking up IP address of specified computer. (1)" "Connecting to computer. (3)" \
            "Received a response from computer. (8)" "Error occurred. (11)" \
            "Request completed and data received. (12)" "Aggiornamento effettuato tramite server" \
            "Aggiornamento terminato"; do
  [[ "$(grep -cF -- " - $text" "$work/list.txt")" == 1 ]] || fail "the list holds '$text' not exactly once"
done
! grep -v '^selected' "$work/list.txt" | grep -vqE "$line" || fail "a list line without its time stamp"
lines=$(($(wc -l <"$work/list.txt") - 1))
grep -qx "selected $((lines - 1))" "$work/list.txt" || fail "the last line is not selected"
drive gone "$title" 30 || fail "the program did not end after its run"
wait_for 20 test -f "$folder/Narvel.started" || fail "the first entry's program was not started"
same "$folder/VORNA.exe" "$fake"; same "$shared/VORNA.exe" "$fake"
[[ ! -e "$shared/VORNA.exe.old" ]] || fail "a backup of a shared copy that did not exist"
holds "$folder/VORNA.DAT" "DATA v2"; holds "$folder/VORNA.DAT.old" "DATA v1"
holds "$folder/VORNA.TXT" "TXT v1"; holds "$folder/broken.dat" "B1"; holds "$folder/cut.dat" "C1"
holds "$folder/shared.dat" "S new"; holds "$folder/shared.dat.old" "S old"
[[ ! -e "$folder/slow.dat" ]] || fail "a silent server left a file"
ls "$folder"/*.download "$folder"/*.copy 2>/dev/null && fail "partial files were left"
cat "$folder/Narvel.LOG"
[[ "$(wc -l <"$folder/Narvel.LOG")" == 4 ]] || fail "Narvel.LOG should hold 4 lines"
grep -qE "^20[0-9]{2}/[01][0-9]/[0-3][0-9]-[0-2][0-9]:[0-5][0-9]:[0-5][0-9] - 404 - HTTP status 404 Not Found \(http://127.0.0.1:$port/missing\) - Aggiorna_Da_Internet"$'\r'"\$" \
  "$folder/Narvel.LOG" || fail "no log line for the 404"

echo "--- Italian: the updater updates itself"
rm -f "$folder"/* && cp "$narvel" "$folder/Narvel.exe"
printf '[Narvel]\r\n' >"$folder/Narvel.ini"
entry 01 /Narvel.exe 'D:\Old\Narvel.exe' 'D:\Old\Narvel.exe'
titolo="Narvel - Versione $version"
italian=1
program_files 'C:\Programmi'
(cd "$folder" && exec "$wine" explorer /desktop="$desktop",800x560 Narvel.exe </dev/null >/dev/null 2>&1) &
drive wait "$titolo" 60 || fail "no window titled '$titolo'"
program_files 'C:\Program Files' && italian=0
sleep 1
shot narvel-italian
upgrade "$titolo"
wait_for 90 list_has "Aggiornamento terminato" "$titolo" || fail "no closing line"
shot narvel-italian-finished
grep -qF " - Connessione al computer host in corso. (3)" "$work/list.txt" || fail "no Italian state line"
drive gone "$titolo" 30 || fail "the updater did not end"
wait_for 30 test ! -e "$folder/Narvel.bat" || fail "the script did not end"
holds "$folder/Narvel.exe" "NEW NARVEL BUILD"
[[ ! -e "$folder/Narvel.new.exe" ]] || fail "the new copy was left"
[[ ! -e "$folder/Narvel.started" ]] || fail "a self-update started the first entry's program"
echo "PASS"
