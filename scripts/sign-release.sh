#!/usr/bin/env bash
# Writes and signs Narvel.manifest for a folder of release files: for every file in the
# folder (the manifest aside) its size, SHA-256 and name, the release's version, and an
# ECDSA P-256 signature over all of it with the maker's private key. Narvel.exe installs
# a file of the release only when it matches its line and the signature is the maker's.
#   Usage: scripts/sign-release.sh <private key.pem> <release folder> <version>
#   Make a key once (keep the private half off every build machine and repository):
#     openssl ecparam -name prime256v1 -genkey -noout -out maker-key.pem
#     openssl ec -in maker-key.pem -pubout -out maker-public.pem   # for NARVEL_PUBLIC_KEY
set -euo pipefail
export LC_ALL=C  # names sorted and checked byte by byte
fail() { echo "sign-release: $*" >&2; exit 1; }
(($# == 3)) || fail "usage: sign-release.sh <private key.pem> <release folder> <version>"
key="$1"; folder="$2"; version="$3"
[[ -f "$key" ]] || fail "no key file $key"
[[ -d "$folder" ]] || fail "no folder $folder"
[[ "$version" =~ ^[0-9]{1,9}\.[0-9]{1,9}\.[0-9]{1,9}$ ]] || fail "the version is three numbers, as 1.2.0"
[[ "$(openssl ec -in "$key" -noout -text 2>/dev/null)" == *prime256v1* ]] || fail "not an ECDSA P-256 private key: $key"
manifest="$folder/Narvel.manifest"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

{
  printf 'NARVEL-MANIFEST 1\nversion %s\n' "$version"
  while IFS= read -r -d '' file; do
    name="${file##*/}"
    [[ "$name" == Narvel.manifest ]] && continue
    # Names the manifest can carry: no control characters, none Windows refuses.
    [[ ! "$name" =~ [[:cntrl:]\\/:*?\"\<\>|] && "$name" != *. && "$name" != *' ' && "$name" != ' '* ]] ||
      fail "a release file name Windows cannot hold: $name"
    size="$(wc -c <"$file")"
    hash="$(openssl dgst -sha256 -r "$file")"
    printf 'file %s %s %s\n' "$((size))" "${hash:0:64}" "$name"
  done < <(find "$folder" -maxdepth 1 -type f -print0 | sort -z)
} >"$work/body"

openssl dgst -sha256 -sign "$key" -out "$work/signature.der" "$work/body" || fail "the key cannot sign"
openssl ec -in "$key" -pubout -out "$work/public.pem" 2>/dev/null || fail "not an EC key: $key"
openssl dgst -sha256 -verify "$work/public.pem" -signature "$work/signature.der" "$work/body" >/dev/null ||
  fail "the signature does not verify"

# OpenSSL writes SEQUENCE { INTEGER r, INTEGER s }; the manifest carries r and s as 32
# bytes each.
rs=""
while read -r integer; do
  integer="${integer,,}"
  while ((${#integer} > 64)) && [[ "$integer" == 00* ]]; do integer="${integer:2}"; done
  ((${#integer} <= 64)) || fail "an unexpected signature"
  rs+="$(printf '%64s' "$integer" | tr ' ' 0)"
done < <(openssl asn1parse -inform DER -in "$work/signature.der" | awk -F: '/ INTEGER / {print $NF}')
((${#rs} == 128)) || fail "an unexpected signature"

{ cat "$work/body"; printf 'signature %s\n' "$rs"; } >"$work/manifest"
mv "$work/manifest" "$manifest"
echo "$manifest: version $version, $(($(wc -l <"$work/body") - 2)) files"
