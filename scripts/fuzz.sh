#!/usr/bin/env bash
# Runs the DNS reply fuzz target with libFuzzer under ASan and UBSan for the given
# number of seconds (default 60). New inputs go to build/fuzz/corpus; findings to
# build/fuzz/artifacts.   Usage: scripts/fuzz.sh [seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
out="$root/build/fuzz"
mkdir -p "$out/corpus" "$out/artifacts"
command -v clang++ >/dev/null || { apt-get update && apt-get install -y --no-install-recommends clang libclang-rt-dev; }
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/common" -I"$root/filter" \
  "$root/tests/fuzz/dns_reply_fuzz.cpp" \
  "$root"/filter/dns/*.cpp \
  -o "$out/dns_reply_fuzz"
cp -n "$root"/tests/fuzz/corpus/dns_reply/* "$out/corpus/" 2>/dev/null || true
"$out/dns_reply_fuzz" -max_total_time="$seconds" -max_len=1500 -artifact_prefix="$out/artifacts/" \
  -print_final_stats=1 "$out/corpus"
