#!/usr/bin/env bash
# Prints the port offset (VORNA_PORT_OFFSET) of an end-to-end test script: the filter's
# ports, and the servers of the test's own, sit at fixed distances from it (53 DNS, 55
# its silent forward, 110 POP3, 300 version, 995/996 TLS, 7000 control, 7501-7551
# accounts). Offsets 100 apart from 1000 on keep tests that run at once off each
# other's ports (no two of these distances differ by a multiple of 100 up to 900), and
# every port below 10000: under the native tests' fixed ports and the ephemeral range
# (32768 on), where an outgoing connection could hold one.
# Usage: port_offset.sh <script name without .sh>
set -euo pipefail
case "$1" in
  first_start) echo 1000 ;;
  accounts_e2e) echo 1100 ;;
  accounts_cli) echo 1200 ;;
  account_window_e2e) echo 1300 ;;
  safe_window_e2e) echo 1400 ;;
  safe_cli) echo 1500 ;;
  version_check_e2e) echo 1600 ;;
  main_window_e2e) echo 1700 ;;
  dovecot_e2e) echo 1800 ;;
  dovecot_tls_e2e) echo 1900 ;;
  learn_cli) echo 2000 ;;
  lists_cli) echo 2300 ;;
  accounts_restart) echo 2400 ;;
  installer_e2e) echo 2600 ;;
  installer_pages_e2e) echo 2700 ;;
  blocklist_window_e2e) echo 2800 ;;
  recent_messages_e2e) echo 2900 ;;
  tray_e2e) echo 3300 ;;
  *) echo "port_offset.sh: no offset for '$1'" >&2; exit 1 ;;
esac
