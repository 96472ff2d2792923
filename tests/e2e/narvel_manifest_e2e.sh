#!/usr/bin/env bash
# Narvel.exe under Wine installs only what the maker signed: each case a run of the real
# program (WinINet, CNG) against a web server of the test's own on 127.0.0.1, with
# releases signed by scripts/sign-release.sh with the build's test key. After every run,
# good or failing, the filter (fake_updater.exe as VORNA.exe) is started again.
#  1. a good manifest: a matching file, one with the wrong hash, one with the wrong size,
#     one the manifest does not name, one served without Content-Length, and a newer
#     shared copy with the wrong hash (refused, downloaded instead);
#  2. a manifest changed after signing; 3. a release older than the installed filter;
#  4. no manifest at all; 5. the window closed before Upgrade.
# Usage: narvel_manifest_e2e.sh <Narvel.exe> <fake_updater.exe> <version> <sign-release.sh>
#        <test key>   (under Wine)
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
source "$e2e/narvel_session.sh"
begin_narvel_test narvel_manifest_e2e "$@"
shared="$work/shared"; release="$work/release"
mkdir -p "$shared" "$release"
title="Narvel - Version $version"

# What the server serves, and what the maker signed.
mkdir -p "$work/served"
printf 'DATA v2' >"$work/served/VORNA.DAT"; printf 'DATA v3' >"$release/VORNA.DAT"      # wrong hash
printf 'TXT v2' >"$work/served/VORNA.TXT"; printf 'TXT v22' >"$release/VORNA.TXT"      # wrong size
printf 'OTHER v2' >"$work/served/other.dat"                                            # not named
printf 'PLAIN v2' >"$work/served/plain.dat"; cp "$work/served/plain.dat" "$release/"   # no Content-Length
printf 'SHARED v2' >"$work/served/shared.dat"; cp "$work/served/shared.dat" "$release/"
# The new filter: the fake with bytes after its image, so it runs and differs from the old.
{ cat "$fake"; printf 'RELEASE 9.0.0'; } >"$release/VORNA.exe"
sign_release "$release" 9.0.0
routes=(/filter.exe=ok:"$release/VORNA.exe" /data.dat=ok:"$work/served/VORNA.DAT" /txt.dat=ok:"$work/served/VORNA.TXT"
        /other.dat=ok:"$work/served/other.dat" /plain.dat=nolength:"$work/served/plain.dat"
        /shared.dat=ok:"$work/served/shared.dat")
serve_manifest() {  # serve_manifest <file or nothing>
  stop_web_server
  if [[ -n "$1" ]]; then start_web_server /Narvel.manifest=ok:"$1" "${routes[@]}"; else start_web_server "${routes[@]}"; fi
}
fresh_folder() {
  rm -rf "$folder" && mkdir -p "$folder"
  cp "$narvel" "$folder/Narvel.exe"
  cp "$fake" "$folder/VORNA.exe"  # the installed filter; its version resource is the filter's
  for name in VORNA.DAT VORNA.TXT other.dat plain.dat shared.dat; do printf 'v1' >"$folder/$name"; done
  touch -d '2020-01-01 10:00' "$folder/shared.dat"
  new_settings
  entry 01 /filter.exe 'VORNA.exe' 'VORNA.exe'
  entry 02 /data.dat 'VORNA.DAT' 'VORNA.DAT'
  entry 03 /txt.dat 'VORNA.TXT' 'VORNA.TXT'
  entry 04 /other.dat 'other.dat' 'other.dat'
  entry 05 /plain.dat 'plain.dat' 'plain.dat'
  entry 06 /shared.dat 'shared.dat' "$(win "$shared")\\shared.dat"
}
untouched() {
  same "$folder/VORNA.exe" "$fake"
  for name in VORNA.DAT VORNA.TXT other.dat plain.dat shared.dat; do holds "$folder/$name" v1; done
}
echo "--- 1. a good manifest; files that match it and files that do not"
serve_manifest "$release/Narvel.manifest"
fresh_folder
printf 'EVIL v2' >"$shared/shared.dat"; touch -d '2024-01-01 10:00' "$shared/shared.dat"  # later, wrong
start_narvel "$title"
upgrade "$title"
finished "$title" "Upgrade finished with errors" \
  "321 Does not match the signed manifest (7 bytes with SHA-256 " \
  "321 Does not match the signed manifest (6 bytes with SHA-256 " \
  "321 Not in the signed manifest: not installed (other.dat)"$'\n'"Routine: Avvia_Aggiornamento"
for text in "Signed manifest of version 9.0.0 verified" "VORNA.exe: updated" \
            "VORNA.DAT: not updated, does not match the signed manifest" \
            "VORNA.TXT: not updated, does not match the signed manifest" \
            "other.dat: not updated, not in the signed manifest" "plain.dat: updated" \
            "shared.dat: copy in the shared folder refused, it does not match the signed manifest" \
            "shared.dat: updated" "Upgrade finished with errors"; do listed "$text"; done
filter_restarted
same "$folder/VORNA.exe" "$release/VORNA.exe"; same "$folder/VORNA.exe.old" "$fake"
holds "$folder/VORNA.DAT" v1; holds "$folder/VORNA.TXT" v1; holds "$folder/other.dat" v1
holds "$folder/plain.dat" "PLAIN v2"
holds "$folder/shared.dat" "SHARED v2"; holds "$shared/shared.dat" "SHARED v2"; holds "$shared/shared.dat.old" "EVIL v2"
same "$shared/Narvel.manifest" "$release/Narvel.manifest"
ls "$folder"/*.download 2>/dev/null && fail "partial files were left"
[[ "$(wc -l <"$folder/Narvel.LOG")" == 3 ]] || fail "Narvel.LOG should hold 3 lines"

echo "--- 2. a manifest changed after signing"
sed 's/^file 7 /file 8 /' "$release/Narvel.manifest" >"$work/forged.manifest"
serve_manifest "$work/forged.manifest"
fresh_folder
start_narvel "$title"
upgrade "$title"
finished "$title" "Upgrade not performed" \
  "321 The manifest is not signed with the maker's key (http://127.0.0.1:$port/Narvel.manifest)"$'\n'"Routine: Leggi_Manifesto"
listed "Manifest not valid or not signed by the maker: no file replaced"
untouched
filter_restarted

echo "--- 3. a signed release older than the installed filter"
rm -rf "$work/older" && cp -r "$release" "$work/older" && rm "$work/older/Narvel.manifest"
sign_release "$work/older" 0.9.0
serve_manifest "$work/older/Narvel.manifest"
fresh_folder  # the installed filter's version resource says a version newer than 0.9.0
start_narvel "$title"
upgrade "$title"
finished "$title" "Upgrade not performed" "321 The manifest is of an older version than the one installed (0.9.0 < "
grep -qE " - Manifest of a version older than the installed one \(0\.9\.0 < [0-9]+\.[0-9]+\.[0-9]+\): no file replaced" \
  "$work/list.txt" || fail "no line for the older release"
same "$folder/VORNA.exe" "$fake"; holds "$folder/VORNA.DAT" v1
filter_restarted

echo "--- 4. no manifest, on the web or in the shared folder"
serve_manifest ""
rm -f "$shared/Narvel.manifest"
fresh_folder
start_narvel "$title"
upgrade "$title"
finished "$title" "Upgrade not performed" \
  "53 No signed manifest could be read: 404 HTTP status 404 Not Found (http://127.0.0.1:$port/Narvel.manifest)"
listed "Signed manifest not found: no file replaced"
untouched
filter_restarted

echo "--- 5. the window closed before Upgrade"
fresh_folder
start_narvel "$title"
click_control "$title" "$IDC_CHIUDI" || fail "no Close button"
drive gone "$title" 30 >/dev/null || fail "Close did not end the program"
filter_restarted
echo "PASS"
