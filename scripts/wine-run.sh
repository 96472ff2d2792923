#!/usr/bin/env bash
# Runs a Windows program under Wine with the project's test prefix.
# The prefix defaults to one beside the build tree; scripts/test.sh prepares it once.
# Without an X display the program gets a virtual one of its own.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export WINEPREFIX="${WINEPREFIX:-$here/../build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a wine "$@"
fi
exec wine "$@"
