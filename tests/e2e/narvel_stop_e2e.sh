#!/usr/bin/env bash
# A Narvel.exe run under Wine can be stopped: a download that trickles one byte at a time
# from a web server of the test's own on 127.0.0.1 ends at its time limit (its base cut to
# 4 s through NARVEL_DOWNLOAD_SECONDS: 4 s + 100 bytes at 10 KB/s = 5 s), and, in Italian,
# at a click on Annulla; either way the files not yet updated stay as they were and the
# filter (fake_updater.exe as VORNA.exe) is started again.
# Usage: narvel_stop_e2e.sh <Narvel.exe> <fake_updater.exe> <version> <sign-release.sh>
#        <test key>   (under Wine)
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
source "$e2e/narvel_session.sh"
begin_narvel_test narvel_stop_e2e "$@"
release="$work/release"
mkdir -p "$release"

{ cat "$fake"; printf 'RELEASE 9.0.0'; } >"$release/VORNA.exe"
python3 -c 'import sys; sys.stdout.write("x" * 100)' >"$release/slow.dat"
printf 'DATA v2' >"$release/VORNA.DAT"
sign_release "$release" 9.0.0
start_web_server /Narvel.manifest=ok:"$release/Narvel.manifest" /filter.exe=ok:"$release/VORNA.exe" \
  /slow=trickle:1 /data.dat=ok:"$release/VORNA.DAT"
fresh_folder() {
  rm -rf "$folder" && mkdir -p "$folder"
  cp "$narvel" "$folder/Narvel.exe"
  cp "$fake" "$folder/VORNA.exe"
  printf 'DATA v1' >"$folder/VORNA.DAT"
  new_settings
  entry 01 /filter.exe 'VORNA.exe' 'VORNA.exe'
  entry 02 /slow 'slow.dat' 'slow.dat'
  entry 03 /data.dat 'VORNA.DAT' 'VORNA.DAT'
}

echo "--- English: the trickling download ends at its time limit"
title="Narvel - Version $version"
fresh_folder
export NARVEL_DOWNLOAD_SECONDS=4
start_narvel "$title"
unset NARVEL_DOWNLOAD_SECONDS
started=$SECONDS
upgrade "$title"
finished "$title" "Upgrade finished with errors" \
  "12002 Download time limit of 5 s passed: " "(http://127.0.0.1:$port/slow)"$'\n'"Routine: Aggiorna_Da_Internet"
((SECONDS - started < 60)) || fail "the trickle was waited for, $((SECONDS - started)) s"
for text in "VORNA.exe: updated" "slow.dat: not updated, download time limit passed (5 s)" "VORNA.DAT: updated"; do
  listed "$text"
done
[[ ! -e "$folder/slow.dat" && ! -e "$folder/slow.dat.download" ]] || fail "the cut download left a file"
filter_restarted

echo "--- Italian: Annulla ends the trickling download and the run"
titolo="Narvel - Versione $version"
fresh_folder
start_narvel_italian "$titolo"
upgrade "$titolo"
receiving() { [[ "$(control_text "$titolo" "$IDC_PROGRESS_TEXT")" =~ ^Ricevuti\ ([2-9]|[1-9][0-9])\ di\ 100\ byte$ ]]; }
wait_for 60 receiving || fail "the trickle did not begin: $(control_text "$titolo" "$IDC_PROGRESS_TEXT")"
enabled "$titolo" "$IDC_ANNULLA" || fail "Annulla is not enabled during the run"
! enabled "$titolo" "$IDC_CHIUDI" || fail "Chiudi is enabled during the run"
shot narvel-italian-cancel
click_control "$titolo" "$IDC_ANNULLA" || fail "no Annulla button"
started=$SECONDS
wait_for 30 list_has "Aggiornamento annullato" "$titolo" || fail "Annulla did not end the run"
((SECONDS - started < 25)) || fail "Annulla took $((SECONDS - started)) s"
shot narvel-italian-cancelled
finished "$titolo" "Aggiornamento annullato"
for text in "VORNA.exe: aggiornato" "slow.dat: non aggiornato, aggiornamento annullato" \
            "VORNA.DAT: non aggiornato, aggiornamento annullato"; do listed "$text"; done
holds "$folder/VORNA.DAT" "DATA v1"
[[ ! -e "$folder/slow.dat" && ! -e "$folder/slow.dat.download" ]] || fail "the cancelled download left a file"
[[ ! -e "$folder/Narvel.LOG" ]] || fail "Annulla is no error: $(cat "$folder/Narvel.LOG")"
filter_restarted
echo "PASS"
