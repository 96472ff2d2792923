#!/usr/bin/env bash
# Ends a running filter (Linux or Windows) through its control port on 127.0.0.1, the
# way an uninstaller does. Usage: stop-filter.sh [control port, default 7000]
set -euo pipefail
printf '###FBCGL####HMIVKU###DBWPZNKDP###' >"/dev/tcp/127.0.0.1/${1:-7000}"
