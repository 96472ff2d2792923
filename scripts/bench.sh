#!/usr/bin/env bash
# Builds the native tree and runs the benchmarks, which print their figures.
# Usage: bench.sh [proxy benchmark ...]   (relay capture accounts pipelining memory; default all)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/linux --target analysis_latency
build/linux/bench/analysis_latency
cmake --build build/linux --target vorna
/usr/bin/python3 bench/proxy_bench.py build/linux/filter/vorna "$@"
