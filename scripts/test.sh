#!/usr/bin/env bash
# Installs what is needed, builds both trees and runs every test: the native tests, then
# the Windows tests under Wine inside a virtual X display. Ends with one summary line
# for both and fails when any test fails.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh --tests || exit 1
bash scripts/build.sh || exit 1

export WINEPREFIX="$root/build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  echo "Preparing the Wine prefix (first run only)..."
  xvfb-run -a wineboot -i >/dev/null 2>&1
  wineserver -w
fi

jobs="$(nproc)"
# Tests without a time limit of their own get this one instead of CTest's 25 minutes.
default_timeout=300
native_log="$(mktemp)"; windows_log="$(mktemp)"
trap 'rm -f "$native_log" "$windows_log"; wineserver -k 2>/dev/null || true' EXIT

echo "=== Linux tests"
(cd build/linux && ctest -j "$jobs" --timeout "$default_timeout" --output-on-failure) 2>&1 | tee "$native_log"
native_rc=${PIPESTATUS[0]}

echo "=== Windows tests under Wine"
# One X display and one Wine server for the whole run: each test process starts faster.
# The first Wine program starts Wine's own services, which keep the output of whoever
# started them open; started here, they hold /dev/null instead of a test's pipe.
xvfb-run -a -s '-screen 0 1024x768x24' bash -c 'wineserver -p >/dev/null 2>&1 && wine cmd /c exit >/dev/null 2>&1 </dev/null;
                     cd build/windows && ctest -j 2 --timeout "$1" --output-on-failure' _ "$default_timeout" 2>&1 | tee "$windows_log"
windows_rc=${PIPESTATUS[0]}

summary() {
  local failed total
  failed=$(sed -nE 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/p' "$1" | tail -1)
  total=$(sed -nE 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/p' "$1" | tail -1)
  echo "${failed:-0} ${total:-0}"
}
read -r nf nt <<<"$(summary "$native_log")"
read -r wf wt <<<"$(summary "$windows_log")"
echo
echo "Linux: $((nt - nf)) of $nt passed; Windows (Wine): $((wt - wf)) of $wt passed"
if ((native_rc != 0 || windows_rc != 0 || nt == 0 || wt == 0)); then
  echo "Summary: $((nt - nf + wt - wf)) passed, $((nf + wf + (nt == 0) + (wt == 0))) failed"
  exit 1
fi
echo "Summary: $((nt + wt)) passed, 0 failed"
