#!/usr/bin/env bash
# Narvel.exe under Wine, driven as a person would: in a Wine desktop, keys through the X
# server (xdotool), boxes answered, the list read back. A web server of the test's own on
# 127.0.0.1 serves a release signed with the build's test key, and answers 404, 500,
# stays silent or cuts a body short. Two runs:
#  - English: several entries and a shared folder named with an accented letter (written
#    in Narvel.ini as ANSI text); files, backups, list lines, the one error box at the end,
#    Narvel.LOG, a refused close during the run, the filter started again;
#  - Italian (ProgramFiles is C:\Programmi while it runs), in a program folder named
#    "Program Files (x86) & Co ^ @ Attività": a self-update whose script swaps Narvel.exe
#    in after the updater has ended, and the filter started again.
# Screenshots go to <shots>.
# Usage: narvel_e2e.sh <Narvel.exe> <fake_updater.exe> <version> <sign-release.sh>
#        <test key>   (under Wine)
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
source "$e2e/narvel_session.sh"
begin_narvel_test narvel_e2e "$@"
shared="$work/Attività"
mkdir -p "$shared" "$work/release"
title="Narvel - Version $version"

# The release: what the server serves for the entries that succeed, signed.
cp "$fake" "$work/release/VORNA.exe"
printf 'DATA v2' >"$work/release/VORNA.DAT"
printf 'S new' >"$work/release/shared.dat"
for name in slow.dat VORNA.TXT broken.dat; do printf 'never served' >"$work/release/$name"; done
# As long as the cut reply announces: the transfer ends short of it.
python3 -c 'import sys; sys.stdout.write("x" * 1000)' >"$work/release/cut.dat"
sign_release "$work/release" 9.0.0
start_web_server /Narvel.manifest=ok:"$work/release/Narvel.manifest" /filter.exe=ok:"$fake" \
  /data.dat=ok:"$work/release/VORNA.DAT" /silent=silent:- /missing=status:404 /broken=status:500 /cut=cut:700

echo "--- English: several entries, an accented shared folder, failures of every kind"
cp "$narvel" "$folder/Narvel.exe"
printf 'DATA v1' >"$folder/VORNA.DAT"
printf 'TXT v1' >"$folder/VORNA.TXT"
printf 'B1' >"$folder/broken.dat"
printf 'C1' >"$folder/cut.dat"
printf 'S old' >"$folder/shared.dat"; touch -d '2020-01-01 10:00' "$folder/shared.dat"
cp "$work/release/shared.dat" "$shared/shared.dat"; touch -d '2024-01-01 10:00' "$shared/shared.dat"
new_settings
# Paths outside C:\Programmi are taken to be beside the updater, wherever it is. The shared
# folder's name is written in the ANSI code page, as Notepad writes it.
shared_win="$(win "$shared" | iconv -f UTF-8 -t CP1252)"
entry 01 /filter.exe 'D:\Old\VORNA.exe' "$shared_win\\VORNA.exe"
entry 02 /silent 'D:\Old\slow.dat' 'D:\Old\slow.dat'
entry 03 /data.dat 'D:\Old\VORNA.DAT' 'D:\Old\VORNA.DAT'
entry 04 /missing 'D:\Old\VORNA.TXT' 'D:\Old\VORNA.TXT'
entry 05 /broken 'D:\Old\broken.dat' 'D:\Old\broken.dat'
entry 06 /cut 'D:\Old\cut.dat' 'D:\Old\cut.dat'
entry 07 /never 'D:\Old\shared.dat' "$shared_win\\shared.dat"
start_narvel "$title"
shot narvel-english
upgrade "$title"
wait_for 20 list_has "Connecting to computer. (3)" "$title" || fail "the run did not start"
keys alt+F4
drive wait Narvel 20 >/dev/null || fail "closing during the run showed no box"
sleep 0.5
shot narvel-english-close-refused
refusal="$(drive box Narvel ok 20)" || fail "closing during the run showed no box"
[[ "$refusal" == "Upgrade in progress: please wait for it to end, or press Cancel, before closing." ]] || fail "refusal: $refusal"
drive visible "$title" | grep -q 1 || fail "the window closed during the run"
shot narvel-english-running
# The silent server: Wine reports the receive limit as 12030, Windows as 12002.
wait_for 120 list_has "Upgrade finished with errors" "$title" || fail "no closing line"
sleep 0.5
shot narvel-english-finished
drive wait Narvel 30 >/dev/null || fail "no error box"
sleep 0.5
shot narvel-english-error-box
finished "$title" "Upgrade finished with errors" \
  "(http://127.0.0.1:$port/silent)"$'\n'"Routine: Aggiorna_Da_Internet" \
  "404 HTTP status 404 Not Found (http://127.0.0.1:$port/missing)"$'\n'"Routine: Aggiorna_Da_Internet" \
  "500 HTTP status 500 Internal Server Error (http://127.0.0.1:$port/broken)"$'\n'"Routine: Aggiorna_Da_Internet" \
  "62 Transfer cut short: 300 of 1000 bytes received (http://127.0.0.1:$port/cut)"$'\n'"Routine: Aggiorna_Da_Internet"
line='^[0-3][0-9]/[01][0-9]/20[0-9][0-9] - [0-2][0-9]:[0-5][0-9]:[0-5][0-9] - '
for text in "Looking up IP address of specified computer. (1)" "Connecting to computer. (3)" \
            "Received a response from computer. (8)" "Error occurred. (11)" \
            "Request completed and data received. (12)" "Signed manifest of version 9.0.0 verified" \
            "Aggiornamento effettuato tramite server" "VORNA.exe: updated" "VORNA.DAT: updated" \
            "VORNA.TXT: not updated, the server answered 404" "broken.dat: not updated, the server answered 500" \
            "cut.dat: not updated, download cut short (300 of 1000 bytes)" \
            "shared.dat: updated from the shared folder" "Upgrade finished with errors"; do
  [[ "$(grep -cF -- " - $text" "$work/list.txt")" == 1 ]] || fail "the list holds '$text' not exactly once"
done
grep -qE " - slow.dat: not updated, server not reachable \(error 120(02|30)\)" "$work/list.txt" || fail "no line for slow.dat"
! grep -v '^selected' "$work/list.txt" | grep -vqE "$line" || fail "a list line without its time stamp"
lines=$(($(wc -l <"$work/list.txt") - 1))
grep -qx "selected $((lines - 1))" "$work/list.txt" || fail "the last line is not selected"
filter_restarted
same "$folder/VORNA.exe" "$fake"; same "$shared/VORNA.exe" "$fake"
same "$shared/Narvel.manifest" "$work/release/Narvel.manifest"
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

echo "--- Italian: the updater updates itself in a folder named with (x86), &, ^, @ and an accent"
folder="$work/Program Files (x86) & Co ^ @ Attività"
mkdir -p "$folder"
cp "$narvel" "$folder/Narvel.exe"
cp "$fake" "$folder/VORNA.exe"
rm -rf "$work/release" && mkdir -p "$work/release"
printf 'NEW NARVEL BUILD' >"$work/release/Narvel.exe"
sign_release "$work/release" 9.0.0
stop_web_server
start_web_server /Narvel.manifest=ok:"$work/release/Narvel.manifest" /Narvel.exe=ok:"$work/release/Narvel.exe"
new_settings
entry 01 /Narvel.exe 'D:\Old\Narvel.exe' 'D:\Old\Narvel.exe'
titolo="Narvel - Versione $version"
start_narvel_italian "$titolo"
shot narvel-italian
upgrade "$titolo"
wait_for 90 list_has "Aggiornamento terminato" "$titolo" || fail "no closing line"
shot narvel-italian-finished
finished "$titolo" "Aggiornamento terminato"
for text in "Connessione al computer host in corso. (3)" "Manifesto firmato della versione 9.0.0 verificato" \
            "Narvel.exe: aggiornato"; do listed "$text"; done
wait_for 30 test ! -e "$folder/Narvel.bat" || fail "the script did not end"
holds "$folder/Narvel.exe" "NEW NARVEL BUILD"
same "$folder/Narvel.exe.old" "$narvel"
[[ ! -e "$folder/Narvel.new.exe" ]] || fail "the new copy was left"
filter_restarted
echo "PASS"
