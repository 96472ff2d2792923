#!/usr/bin/env bash
# Runs a fuzz target with libFuzzer under ASan and UBSan for the given number of seconds
# (default 60). New inputs go to build/fuzz/<target>/corpus; findings to
# build/fuzz/<target>/artifacts. Targets: dns_reply, pop3_session, readable_text, manifest
# (Narvel's release manifest).
#   Usage: scripts/fuzz.sh [target] [seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="${1:-dns_reply}"
seconds="${2:-60}"
case "$target" in
  dns_reply) max_len=1500 ;;
  pop3_session) max_len=4096 ;;
  readable_text) max_len=8192 ;;
  manifest) max_len=4096 ;;
  *) echo "unknown target: $target" >&2; exit 2 ;;
esac
# The sources are those the corpus replay of CTest builds (tests/CMakeLists.txt).
sources=()
while read -r pattern; do
  [[ -n "$pattern" ]] && sources+=($root/$pattern)
done < "$root/tests/fuzz/$target.sources"
out="$root/build/fuzz/$target"
mkdir -p "$out/corpus" "$out/artifacts"
command -v clang++ >/dev/null || { apt-get update && apt-get install -y --no-install-recommends clang libclang-rt-dev; }
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" -I"$root/common" -I"$root/filter" -I"$root/updater" -I"$root/tests" "$root/tests/fuzz/${target}_fuzz.cpp" "${sources[@]}" -o "$out/fuzz"
cp -n "$root/tests/fuzz/corpus/$target"/* "$out/corpus/" 2>/dev/null || true
"$out/fuzz" -max_total_time="$seconds" -max_len="$max_len" -artifact_prefix="$out/artifacts/" \
  -print_final_stats=1 "$out/corpus"
