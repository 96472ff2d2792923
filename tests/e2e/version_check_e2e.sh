#!/usr/bin/env bash
# VORNA.exe's version check at start-up under Wine, against version servers of the test's
# own: without a server named no check is made (no box); a newer program answered Yes hands over to the updater (a fake that leaves a
# marker) and the filter ends; a server nobody listens on gives entry 56 and the filter
# goes on; a silent server holds nothing up (mail is fetched while the check waits);
# a newer data file answered Yes without Narvel.exe is reported and the filter goes on.
# Usage: version_check_e2e.sh <VORNA.exe> <fake_updater.exe> <runner...>  (UI_DRIVER: ui_driver.exe)
set -euo pipefail
program="$1"; updater="$2"; shift 2
runner=("$@")
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
folder="$(mktemp -d)"
offset="$(bash "$(dirname "${BASH_SOURCE[0]}")/port_offset.sh" version_check_e2e)"  # this test's own ports
pop_port=$((offset + 110)); control_port=$((offset + 7000)); filter_port=$((offset + 7501))
version_port=$((offset + 300))
pids=(); pid=""; server=""
cleanup() {
  bash "$root/scripts/stop-filter.sh" $control_port $pid 2>/dev/null || true
  kill "${pids[@]}" 2>/dev/null || true
  rm -rf "$folder"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [[ -f "$folder/VORNA.LOG" ]] && cat "$folder/VORNA.LOG"; exit 1; }
listening() { (exec 3<>/dev/tcp/127.0.0.1/$1) 2>/dev/null; }
wait_for() {  # wait_for <seconds> <command...>
  local until=$((SECONDS + $1)); shift
  until "$@"; do ((SECONDS < until)) || return 1; sleep 0.1; done
}
version_server() {  # version_server <behaviour>: serves on version_port until the next one
  if [[ -n "$server" ]]; then kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; fi
  python3 "$root/tests/e2e/version_server.py" $version_port "$1" >/dev/null 2>&1 &
  server=$!; pids+=($server)
  wait_for 10 listening $version_port || fail "the version server did not start"
}
start_filter() {
  (cd "$folder" && VORNA_PORT_OFFSET=$offset VORNA_DNS_PORT=$((offset + 53)) exec "${runner[@]}" VORNA.exe \
     </dev/null >/dev/null 2>&1) &
  pid=$!
  wait_for 60 listening $control_port || fail "the filter did not start"
}
stop_and_wait() {
  bash "$root/scripts/stop-filter.sh" $control_port || fail "no control port"
  wait "$pid" || fail "the filter ended with an error"
}
box() {  # box <button> <expected text>
  local shown; shown="$("${runner[@]}" "$UI_DRIVER" box VORNA "$1" 30)" || fail "no box (expected: $2)"
  [[ "$(tr -d '\r' <<<"$shown")" == "$2" ]] || fail "box said: $shown (expected: $2)"
}
first_message_through_filter() {
  timeout 20 python3 - $filter_port <<'PY'
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=15)
f = s.makefile("rb")
f.readline()
s.sendall(b"USER me\r\nPASS pw\r\nRETR 1\r\n")
f.readline(); f.readline()
status = f.readline()
s.sendall(b"QUIT\r\n")
print(status.decode().strip())
PY
}

cp "$program" "$folder/"
python3 "$root/demo/pop3_server.py" $pop_port "$root/demo/mailbox" >/dev/null 2>&1 & pids+=($!)
printf '[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\nVersionServer=127.0.0.1:%s\r\n[Accounts]\r\nDetected=1\r\nRegKey01=00000000\r\nServer01=127.0.0.1\r\nPortNr01=%s\r\nEmailA01=me@example.net\r\n' \
  $version_port $pop_port >"$folder/VORNA.INI"

if [[ -z "${BUILT_IN_VERSION_SERVER:-}" ]]; then
  echo "--- no server named (neither VORNA.INI nor the build): no check, no box"
  sed -i '/^VersionServer=/d' "$folder/VORNA.INI"
  start_filter
  [[ "$(first_message_through_filter)" == "+OK"* ]] || fail "no message without a version server"
  if "${runner[@]}" "$UI_DRIVER" box VORNA ok 3 >/dev/null 2>&1; then fail "a box without a version server"; fi
  stop_and_wait
else
  echo "--- (the build names a version server: the start without one is left out)"
fi
printf '[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\nVersionServer=127.0.0.1:%s\r\n[Accounts]\r\nDetected=1\r\nRegKey01=00000000\r\nServer01=127.0.0.1\r\nPortNr01=%s\r\nEmailA01=me@example.net\r\n' \
  $version_port $pop_port >"$folder/VORNA.INI"

echo "--- a server named where nobody listens: entry 56, and the filter goes on"
start_filter
box ok "Unable to verify the new version availability."
listening $filter_port || fail "the filter stopped serving after entry 56"
stop_and_wait

echo "--- a silent server: mail is served while the check waits, then nothing is asked"
version_server silent
start_filter
[[ "$(first_message_through_filter)" == "+OK"* ]] || fail "no message while the check waits"
sleep 11  # past the check's time limit
if "${runner[@]}" "$UI_DRIVER" box VORNA ok 1 >/dev/null 2>&1; then fail "a box after a silent server"; fi
stop_and_wait

echo "--- a newer data file, Yes, without Narvel.exe: reported, and the filter goes on"
version_server 'reply:1|1.0.0|1.0.1'
start_filter
box yes $'New data\'s version available for download.\nChoose Yes to perform upgrade now.\nChoose No to perform upgrade later.'
box yes $'VORNA stops during the update: mail is not filtered until the update is done.\nContinue?'
box ok "Narvel.exe cannot be started from the program folder: the update is not possible."
listening $filter_port || fail "the filter stopped after the missing updater"
stop_and_wait

echo "--- a newer program, Yes: the updater starts and the filter ends"
cp "$updater" "$folder/Narvel.exe"
version_server 'reply:1|9.0.0|1.0.0'
start_filter
box yes $'New program\'s version available for download.\nChoose Yes to perform upgrade now.\nChoose No to perform upgrade later.'
box yes $'VORNA stops during the update: mail is not filtered until the update is done.\nContinue?'
wait "$pid" || fail "the filter ended with an error"
wait_for 20 test -f "$folder/Narvel.started" || fail "Narvel.exe was not started"
! listening $control_port || fail "the filter still runs"
echo "version check: OK"
