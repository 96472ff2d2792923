#!/usr/bin/env bash
# The setup program and its uninstaller page by page, as a person goes through them, in
# English and in Italian: in a Wine desktop of a Wine prefix of the test's own, the
# language chosen in the first dialog, each button clicked and each box ticked through
# the X server (xdotool), every page captured in <shots>/installer-<language>-*.png.
#  - English: a fresh install whose last page starts VORNA; an uninstall while it runs,
#    with redirected accounts of the mail client, "keep my settings" unticked: the accounts
#    have their real servers back and the folder is gone.
#  - Italian: a fresh install; an uninstall whose restore fails (VORNA.INI without the real
#    servers) says so and removes nothing; once VORNA.INI holds them again, the uninstall
#    that keeps the settings.
# Usage: installer_pages_e2e.sh <setup.exe> <ui_driver.exe> <shots>
# WINEPREFIX names the prepared test prefix, which is copied.
set -euo pipefail
setup="$1"; driver="$2"; shots="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
offset="$(bash "$here/port_offset.sh" installer_pages_e2e)"  # this test's own ports
control_port=$((7000 + offset)); version_port=$((offset + 300))
work="$(mktemp -d)"
mkdir -p "$shots"
desktop="installer-e2e-$$"
wine=wine
export UI_DESKTOP="$desktop" VORNA_PORT_OFFSET=$offset VORNA_DNS_PORT=$((offset + 53))
accounts='HKCU\Software\Microsoft\Internet Account Manager\Accounts'
version_pid=""
source "$here/own_wine_prefix.sh"
# shot, wait_for, listening, drive, click_control
source "$here/desktop_session.sh"
drive() { "$wine" "$driver" "$@" | tr -d '\r'; }
cleanup() {
  if [[ -n "$version_pid" ]]; then kill "$version_pid" 2>/dev/null || true; fi
  end_own_prefix
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [[ -n "${folder:-}" && -f "$folder/VORNA.LOG" ]] && cat "$folder/VORNA.LOG"; exit 1; }
value() {  # value <key> <name>: the data as reg query prints it
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
no_file() { [[ ! -e "$1" ]]; }
has_control() { drive point "$1" "$2" >/dev/null 2>&1; }
checked() { [[ "$(drive checked "$1" "$2")" == 1 ]]; }
next_enabled() { [[ "$(drive enabled "$1" 1 2>/dev/null)" == 1 ]]; }
in_desktop() { ("$wine" explorer /desktop="$desktop",800x600 "$@" </dev/null >/dev/null 2>&1 &); }

# A page is captured once the control that shows it is there; then Next is clicked.
page() {  # page <window title> <control id of the page> <shot name>
  wait_for 30 has_control "$1" "$2" || fail "no page with control $2 in '$1' for $3"
  sleep 0.5
  shot "$3"
  click_control "$1" 1 || fail "no Next button in '$1' on $3"
}

# The page of the work (its list of details) has come, and its Next button is enabled.
work_done() {  # work_done <window title> <what>
  wait_for 30 has_control "$1" 1016 || fail "$2 shows no progress page"
  wait_for 60 next_enabled "$1" || fail "$2 does not end"
}

redirect_accounts() {
  wine reg add "$accounts\\00000001" /v "POP3 Server" /d localhost /f >/dev/null
  wine reg add "$accounts\\00000001" /v "POP3 Port" /t REG_DWORD /d 7501 /f >/dev/null
  wine reg add "$accounts\\00000001" /v "SMTP Email Address" /d me@example.org /f >/dev/null
}
settings_file() {  # settings_file with|without: the real server of the account
  local section='[Accounts]\r\nDetected=1\r\n'
  [[ "$1" == with ]] && section+='MailClientKey=Software\\Microsoft\\Internet Account Manager\\Accounts\r\nRegKey01=00000001\r\nServer01=pop.example.org\r\nPortNr01=110\r\nEmailA01=me@example.org\r\n'
  printf "[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\nVersionServer=127.0.0.1:%s\r\n$section" "$version_port" \
    >"$folder/VORNA.INI"
}
restored() { [[ "$(value "$accounts\\00000001" "POP3 Server")" == pop.example.org ]]; }

# Setup in the language of the list's entry that the typed letter selects, page by page;
# its last page starts VORNA, with the settings the test writes meanwhile.
install_pages() {  # install_pages <en|it> <letter> <window title> <settings: with|without>
  local lang="$1" letter="$2" title="$3"
  in_desktop "$setup"
  "$wine" "$driver" wait "Language / Lingua" 30 >/dev/null || fail "no language dialog"
  click_control "Language / Lingua" 1002  # the list opens; a letter chooses the language
  xdotool key --delay 150 "$letter"
  sleep 0.5
  shot "installer-$lang-01-language"
  xdotool key Return  # chosen, and OK
  page "$title" 1201 "installer-$lang-02-welcome"
  page "$title" 1032 "installer-$lang-03-options"
  page "$title" 1019 "installer-$lang-04-folder"
  work_done "$title" "the install"
  page "$title" 1016 "installer-$lang-05-installed"
  wait_for 30 has_control "$title" 1203 || fail "no finish page"
  checked "$title" 1203 || fail "starting VORNA is not offered ticked"
  location="$(value 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VORNA' InstallLocation)"
  folder="$(wine winepath -u "$location" | tr -d '\r')"; folder="${folder%/}"
  settings_file "$4"
  page "$title" 1203 "installer-$lang-06-finish"
  wait_for 60 listening "$control_port" || fail "the finish page did not start VORNA"
}

# The uninstaller up to its last page before the work: the confirmation and the choice to
# keep the settings (ticked unless told otherwise).
uninstall_pages() {  # uninstall_pages <en|it> <window title> <keep|remove> <shot suffix>
  local lang="$1" title="$2"
  in_desktop "$location\\Uninstall.exe"
  page "$title" 1000 "installer-$lang-07-uninstall-confirm$4"
  wait_for 30 has_control "$title" 1201 || fail "no page to keep the settings"
  checked "$title" 1201 || fail "keeping the settings is not the default"
  if [[ "$3" == remove ]]; then
    click_control "$title" 1201
    ! checked "$title" 1201 || fail "the box to keep the settings did not clear"
  fi
  page "$title" 1201 "installer-$lang-08-uninstall-keep$4"
}
uninstall_finish() {  # uninstall_finish <en|it> <window title>
  work_done "$2" "the uninstall"
  page "$2" 1016 "installer-$1-09-uninstalled"
  page "$2" 1201 "installer-$1-10-uninstall-finish"
  wait_for 60 no_file "$folder/VORNA.exe" || fail "VORNA.exe is still there"
}

use_own_prefix "$WINEPREFIX" "$work/prefix"
wine reg add 'HKCR\mailto\shell\open\command' /ve /d '"C:\Program Files\Outlook Express\msimn.exe" /mailurl:%1' /f >/dev/null
python3 "$here/version_server.py" "$version_port" 'reply:1|99.99.99|99.99.99' >/dev/null 2>&1 &
version_pid=$!
wait_for 10 listening "$version_port" || fail "no version server"

# --- English: install, then uninstall while VORNA runs, the settings removed too
redirect_accounts
install_pages en e "VORNA Setup" with
uninstall_pages en "VORNA Uninstall" remove ""
uninstall_finish en "VORNA Uninstall"
restored || fail "the uninstall did not give the account its real server"
wait_for 20 no_file "$folder" || fail "the folder is left: $(ls "$folder")"
! listening "$control_port" || fail "VORNA still runs"

# --- Italian: an uninstall whose restore fails says so and removes nothing
redirect_accounts
install_pages it i "Installazione di VORNA" without
uninstall_pages it "Disinstallazione di VORNA" keep "-failing"
message_shown() { drive text "Disinstallazione di VORNA" 65535 >/dev/null 2>&1; }
wait_for 60 message_shown || fail "no message of the failed restore"
shot "installer-it-11-restore-failed"
shown="$(drive box "Disinstallazione di VORNA" ok 5)"
[[ "$shown" == "Non è stato possibile ripristinare i server POP3 reali"* ]] || fail "message: $shown"
[[ "$shown" == *"VORNA.LOG"* ]] || fail "the message does not say where to look: $shown"
stopped() { [[ "$(drive text "Disinstallazione di VORNA" 1037)" == "Disinstallazione interrotta" ]]; }
wait_for 30 stopped || fail "the uninstall does not say that it stopped"
sleep 0.5
shot "installer-it-12-uninstall-stopped"
click_control "Disinstallazione di VORNA" 2  # Cancel, the one button left
"$wine" "$driver" gone "Disinstallazione di VORNA" 20 >/dev/null || fail "the stopped uninstaller does not close"
[[ -f "$folder/VORNA.exe" && -f "$folder/Uninstall.exe" ]] || fail "the failed uninstall removed the programs"
[[ "$(value "$accounts\\00000001" "POP3 Server")" == localhost ]] || fail "the account changed"
grep -q "still points at the filter" "$folder/VORNA.LOG" || fail "VORNA.LOG does not name the account"

# ... and once VORNA.INI holds the real server, the uninstall that keeps the settings
settings_file with
uninstall_pages it "Disinstallazione di VORNA" keep ""
uninstall_finish it "Disinstallazione di VORNA"
restored || fail "the uninstall did not give the account its real server"
[[ -f "$folder/VORNA.INI" ]] || fail "the settings were not kept"
echo "setup and uninstall pages in English and Italian, a failed restore stopping the uninstall: OK"
