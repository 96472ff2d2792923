#!/usr/bin/env bash
# Installs what is needed, builds the headless filter and starts it. Its files
# (VORNA.INI, VORNA.TXT, VORNA.DAT, VORNA.LOG) live beside the program in build/linux/filter.
# With no account yet it says how to add one (build/linux/filter/vorna accounts add ...).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
cmake -S . -B build/linux -G Ninja >/dev/null
cmake --build build/linux --target vorna
exec build/linux/filter/vorna "$@"
