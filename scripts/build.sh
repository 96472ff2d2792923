#!/usr/bin/env bash
# Configures and builds both trees: build/linux (native) and build/windows (mingw-w64).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
cmake -S . -B build/linux -G Ninja "$@" >/dev/null
cmake --build build/linux
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake "$@" >/dev/null
cmake --build build/windows
