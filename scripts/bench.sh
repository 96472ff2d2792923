#!/usr/bin/env bash
# Builds the native tree and runs the benchmarks, which print their figures.
# Usage: bench.sh [--windows] [proxy benchmark ...]
#   (relay capture dns accounts pipelining memory; default all, and then the TLS relay)
# --windows runs the proxy benchmarks against VORNA.exe under Wine (build/windows, the
# prefix of scripts/wine-run.sh) instead of the native vorna. Either way the plain relay of
# the same build (bench/plain_relay.cpp) is the third column of accounts and pipelining;
# add --relay-threads to run it with blocking sockets instead of asio.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
if [[ "${1:-}" == "--windows" ]]; then
  shift
  cmake --build build/windows --target vorna_exe plain_relay
  export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}" WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
  bash scripts/wine-prefix.sh
  # One Wine server for the whole run: otherwise each section's lingers a few seconds
  # after its programs end, and the next section can take it for the one its VORNA.exe
  # uses (its CPU time then reads 0).
  wineserver -p
  trap 'wineserver -k 2>/dev/null || true' EXIT
  xvfb-run -a /usr/bin/python3 bench/proxy_bench.py build/windows/filter/VORNA.exe \
    --plain-relay build/windows/bench/plain_relay.exe "$@"
  exit
fi
cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/linux --target analysis_latency
build/linux/bench/analysis_latency
if cmake --build build/linux --target classifier_bench 2>/dev/null; then
  build/linux/bench/classifier_bench
fi
cmake --build build/linux --target vorna plain_relay
/usr/bin/python3 bench/proxy_bench.py build/linux/filter/vorna --plain-relay build/linux/bench/plain_relay "$@"
(($#)) || /usr/bin/python3 bench/tls_bench.py build/linux/filter/vorna
