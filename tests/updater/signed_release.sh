#!/usr/bin/env bash
# A small release signed with the build tree's test key, for the tests of SHA-256 and of
# the signature check: a text file, every byte value, a name with a blank and an
# accented one.
# Usage: signed_release.sh <sign-release.sh> <private key> <folder>
set -euo pipefail
sign="$1"; key="$2"; folder="$3"
rm -rf "$folder" && mkdir -p "$folder"
printf 'VORNA 1.2.3\r\n' >"$folder/VORNA.exe"
python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)) * 300)' >"$folder/every byte.dat"
printf '' >"$folder/Città.txt"
bash "$sign" "$key" "$folder" 1.2.3 >/dev/null
