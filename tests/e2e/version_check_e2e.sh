#!/usr/bin/env bash
# VORNA.exe's version check at start-up under Wine, against version servers of the test's
# own: without a server named no check is made (no box); a newer program answered Yes hands over to the updater (a fake that leaves a
# marker) and the filter ends; a server nobody listens on gives entry 56 and the filter
# goes on; a silent server holds nothing up (mail is fetched while the check waits);
# a newer data file answered Yes without Narvel.exe is reported and the filter goes on.
# Usage: version_check_e2e.sh <VORNA.exe> <fake_updater.exe>   (under Wine)
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
begin_test version_check_e2e
install_program "$1"
updater="$2"
start_and_wait() { start_filter; wait_for_filter; }
box() {  # box <button> <expected text>
  local shown; shown="$(drive box VORNA "$1" 30)" || fail "no box (expected: $2)"
  [[ "$shown" == "$2" ]] || fail "box said: $shown (expected: $2)"
}
first_message_status() { pop3_retrieve "$filter_port" | sed -n 1p; }  # the status line of RETR 1

start_pop3_server "$root/demo/mailbox"
settings() {
  crlf_lines '[VORNA]' Language=2 DNSServer=127.0.0.1 "VersionServer=127.0.0.1:$version_port" '[Accounts]' Detected=1 \
    RegKey01=00000000 Server01=127.0.0.1 "PortNr01=$pop_port" EmailA01=me@example.net >"$folder/VORNA.INI"
}
settings

if [[ -z "${BUILT_IN_VERSION_SERVER:-}" ]]; then
  echo "--- no server named (neither VORNA.INI nor the build): no check, no box"
  sed -i '/^VersionServer=/d' "$folder/VORNA.INI"
  start_and_wait
  [[ "$(first_message_status)" == "+OK"* ]] || fail "no message without a version server"
  if drive box VORNA ok 3 >/dev/null 2>&1; then fail "a box without a version server"; fi
  stop_filter
else
  echo "--- (the build names a version server: the start without one is left out)"
fi
settings

echo "--- a server named where nobody listens: entry 56, and the filter goes on"
start_and_wait
box ok "Unable to verify the new version availability."
listening $filter_port || fail "the filter stopped serving after entry 56"
stop_filter

echo "--- a silent server: mail is served while the check waits, then nothing is asked"
start_version_server silent
start_and_wait
[[ "$(first_message_status)" == "+OK"* ]] || fail "no message while the check waits"
sleep 11  # past the check's time limit
if drive box VORNA ok 1 >/dev/null 2>&1; then fail "a box after a silent server"; fi
stop_filter

echo "--- a newer data file, Yes, without Narvel.exe: reported, and the filter goes on"
start_version_server 'reply:1|1.0.0|1.0.1'
start_and_wait
box yes $'New data\'s version available for download.\nChoose Yes to perform upgrade now.\nChoose No to perform upgrade later.'
box yes $'VORNA stops during the update: mail is not filtered until the update is done.\nContinue?'
box ok "Narvel.exe cannot be started from the program folder: the update is not possible."
listening $filter_port || fail "the filter stopped after the missing updater"
stop_filter

echo "--- a newer program, Yes: the updater starts and the filter ends"
cp "$updater" "$folder/Narvel.exe"
start_version_server 'reply:1|9.0.0|1.0.0'
start_and_wait
box yes $'New program\'s version available for download.\nChoose Yes to perform upgrade now.\nChoose No to perform upgrade later.'
box yes $'VORNA stops during the update: mail is not filtered until the update is done.\nContinue?'
filter_ended
wait_for 20 test -f "$folder/Narvel.started" || fail "Narvel.exe was not started"
! listening $control_port || fail "the filter still runs"
echo "version check: OK"
