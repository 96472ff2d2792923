#!/usr/bin/env bash
# Installs what is needed, builds both trees and runs every test: the native tests, then
# the Windows tests under Wine inside a virtual X display, then the native tests again
# built with AddressSanitizer and UndefinedBehaviorSanitizer (build/sanitize). Ends with
# one summary line for all three, "Summary: N passed, M failed", counting test cases
# alike in every tree (scripts/test-summary.py), and fails when any test fails. When the
# install or the build fails, the summary line still comes, with that failure.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

stop_before_tests() {
  echo "$1"
  echo "Summary: 0 passed, 1 failed"
  exit 1
}

bash scripts/install-deps.sh --tests || stop_before_tests "Installing the dependencies failed."
bash scripts/build.sh || stop_before_tests "The build failed."

export WINEPREFIX="$root/build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
bash scripts/wine-prefix.sh || stop_before_tests "Preparing the Wine prefix failed."
trap 'wineserver -k 2>/dev/null || true' EXIT

# GoogleTest programs that CTest does not name a results file for write theirs here,
# relative to the test's folder (GoogleTest built for Windows takes only a drive-letter
# path as absolute).
export GTEST_OUTPUT=xml:gtest-results/
# Tests without a time limit of their own get this one instead of CTest's 25 minutes.
default_timeout=300

# Clears a tree's previous results; prints the JUnit file CTest is to write.
prepare_results() {
  rm -rf "build/$1/tests/gtest-results" "build/$1/ctest-results.xml"
  echo "$root/build/$1/ctest-results.xml"
}

# "<passed> <failed>" for a tree after its run; any trouble counting is a failure.
count() {
  python3 scripts/test-summary.py "build/$1" "build/$1/ctest-results.xml" "$2" || echo "0 1"
}

echo "=== Linux tests"
junit="$(prepare_results linux)"
(cd build/linux && ctest -j "$(nproc)" --timeout "$default_timeout" --output-on-failure --output-junit "$junit")
native_rc=$?

echo "=== Windows tests under Wine"
junit="$(prepare_results windows)"
# One X display and one Wine server for the whole run: each test process starts faster.
# The first Wine program starts Wine's own services, which keep the output of whoever
# started them open; started here, they hold /dev/null instead of a test's pipe.
xvfb-run -a -s '-screen 0 1024x768x24' bash -c 'wineserver -p >/dev/null 2>&1 && wine cmd /c exit >/dev/null 2>&1 </dev/null;
                     cd build/windows && ctest -j 2 --timeout "$1" --output-on-failure --output-junit "$2"' _ "$default_timeout" "$junit"
windows_rc=$?

echo "=== Linux tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer"
junit="$(prepare_results sanitize)"
sanitize_rc=1
if cmake -S . -B build/sanitize -G Ninja -DVORNA_SANITIZE=ON >/dev/null && cmake --build build/sanitize; then
  # Leaks are not looked for: LeakSanitizer needs ptrace, which a container may refuse.
  (cd build/sanitize && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest -j "$(nproc)" --timeout "$default_timeout" --output-on-failure --output-junit "$junit")
  sanitize_rc=$?
else
  echo "The build with the sanitizers failed."
fi

read -r np nf <<<"$(count linux "$native_rc")"
read -r wp wf <<<"$(count windows "$windows_rc")"
read -r sp sf <<<"$(count sanitize "$sanitize_rc")"
echo
echo "Linux: $np passed, $nf failed; Windows (Wine): $wp passed, $wf failed; Linux with sanitizers: $sp passed, $sf failed"
echo "Summary: $((np + wp + sp)) passed, $((nf + wf + sf)) failed"
((nf + wf + sf == 0))
