#!/usr/bin/env bash
# Ends a running filter (Linux or Windows) through its control port on 127.0.0.1, the
# way an uninstaller does. Usage: stop-filter.sh [control port, default 7000] [pid]
# With the pid of the filter's process (or of the runner it was started with), waits up
# to 30 s for it to end and kills it if it will not, so that whatever starts next is not
# refused as a second copy.
set -euo pipefail
port="${1:-7000}"; pid="${2:-}"
sent=0
printf '###FBCGL####HMIVKU###DBWPZNKDP###' >"/dev/tcp/127.0.0.1/$port" && sent=1 || true
if [[ -n "$pid" ]]; then
  for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || exit 0; sleep 0.2; done
  echo "stop-filter: process $pid did not end; killed" >&2
  kill "$pid" 2>/dev/null || true
fi
((sent)) || exit 1
