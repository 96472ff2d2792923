#!/usr/bin/env bash
# The setup program and its uninstaller page by page, as a person goes through them, in
# English and in Italian: in a Wine desktop of a Wine prefix of the test's own, the
# language chosen in the first dialog, each button clicked and each box ticked through
# the X server (xdotool), every page captured in <shots>/installer-<language>-*.png.
#  - English: a fresh install whose last page starts VORNA; an uninstall while it runs,
#    with redirected accounts of the mail client, "keep my settings" unticked: the accounts
#    have their real servers back and the folder is gone, the History folder with it.
#  - Italian: a fresh install; an uninstall whose restore fails (VORNA.INI without the real
#    servers) says so and removes nothing; once VORNA.INI holds them again, the uninstall
#    that keeps the settings.
# Usage: installer_pages_e2e.sh <setup.exe>   (under Wine)
# WINEPREFIX names the prepared test prefix, which is copied.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
source "$e2e/mail_client.sh"
source "$e2e/own_wine_prefix.sh"
begin_test installer_pages_e2e
begin_desktop
setup="$1"
# The controls of setup's pages, as NSIS (its Modern UI and nsDialogs) numbers them.
NEXT=1 CANCEL=2                       # the wizard's buttons
LANGUAGE_LIST=1002                    # the first dialog's list of languages
PAGE_TITLE=1201                       # the welcome and finish pages' title
COMPONENTS=1032 DIRECTORY=1019        # the options page's tree, the folder page's field
DETAILS=1016                          # the list of details on the page of the work
RUN_VORNA=1203                        # the finish page's box to start VORNA
UNINSTALL_FOLDER=1000                 # the uninstaller's confirmation page: the folder
KEEP_SETTINGS=1201                    # the uninstaller's page to keep the settings: its box
HEADER_TITLE=1037                     # the title above an inner page
no_file() { [[ ! -e "$1" ]]; }
has_control() { drive point "$1" "$2" >/dev/null 2>&1; }
checked() { [[ "$(drive checked "$1" "$2")" == 1 ]]; }
next_enabled() { [[ "$(drive enabled "$1" $NEXT 2>/dev/null)" == 1 ]]; }
in_desktop() { ("${runner[@]}" explorer /desktop="$desktop,$desktop_size" "$@" </dev/null >/dev/null 2>&1 &); }

# A page is captured once the control that shows it is there; then Next is clicked.
page() {  # page <window title> <control id of the page> <shot name>
  wait_for 30 has_control "$1" "$2" || fail "no page with control $2 in '$1' for $3"
  sleep 0.5
  shot "$3"
  click_control "$1" $NEXT || fail "no Next button in '$1' on $3"
}

# The page of the work (its list of details) has come, and its Next button is enabled.
work_done() {  # work_done <window title> <what>
  wait_for 30 has_control "$1" $DETAILS || fail "$2 shows no progress page"
  wait_for 60 next_enabled "$1" || fail "$2 does not end"
}

redirect_accounts() {
  mail_account 00000001 "POP3 Server=localhost" "POP3 Port=7501" "SMTP Email Address=me@example.org"
}
settings_file() {  # settings_file with|without: the real server of the account
  local section='[Accounts]\r\nDetected=1\r\n'
  [[ "$1" == with ]] && section+='MailClientKey=Software\\Microsoft\\Internet Account Manager\\Accounts\r\nRegKey01=00000001\r\nServer01=pop.example.org\r\nPortNr01=110\r\nEmailA01=me@example.org\r\n'
  printf "[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\nVersionServer=127.0.0.1:%s\r\n$section" "$version_port" \
    >"$folder/VORNA.INI"
}
restored() { [[ "$(mail_account_value 00000001 "POP3 Server")" == pop.example.org ]]; }

# Setup in the language of the list's entry that the typed letter selects, page by page;
# its last page starts VORNA, with the settings the test writes meanwhile.
install_pages() {  # install_pages <en|it> <letter> <window title> <settings: with|without>
  local lang="$1" letter="$2" title="$3"
  in_desktop "$setup"
  drive wait "Language / Lingua" 30 >/dev/null || fail "no language dialog"
  click_control "Language / Lingua" $LANGUAGE_LIST  # the list opens; a letter chooses the language
  xdotool key --delay 150 "$letter"
  sleep 0.5
  shot "installer-$lang-01-language"
  xdotool key Return  # chosen, and OK
  page "$title" $PAGE_TITLE "installer-$lang-02-welcome"
  page "$title" $COMPONENTS "installer-$lang-03-options"
  page "$title" $DIRECTORY "installer-$lang-04-folder"
  work_done "$title" "the install"
  page "$title" $DETAILS "installer-$lang-05-installed"
  wait_for 30 has_control "$title" $RUN_VORNA || fail "no finish page"
  checked "$title" $RUN_VORNA || fail "starting VORNA is not offered ticked"
  location="$(reg_value 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VORNA' InstallLocation)"
  folder="$("${runner[@]}" winepath -u "$location" | tr -d '\r')"; folder="${folder%/}"
  settings_file "$4"
  page "$title" $RUN_VORNA "installer-$lang-06-finish"
  wait_for 60 listening "$control_port" || fail "the finish page did not start VORNA"
}

# The uninstaller up to its last page before the work: the confirmation and the choice to
# keep the settings (ticked unless told otherwise).
uninstall_pages() {  # uninstall_pages <en|it> <window title> <keep|remove> <shot suffix>
  local lang="$1" title="$2"
  in_desktop "$location\\Uninstall.exe"
  page "$title" $UNINSTALL_FOLDER "installer-$lang-07-uninstall-confirm$4"
  wait_for 30 has_control "$title" $KEEP_SETTINGS || fail "no page to keep the settings"
  checked "$title" $KEEP_SETTINGS || fail "keeping the settings is not the default"
  if [[ "$3" == remove ]]; then
    click_control "$title" $KEEP_SETTINGS
    ! checked "$title" $KEEP_SETTINGS || fail "the box to keep the settings did not clear"
  fi
  page "$title" $KEEP_SETTINGS "installer-$lang-08-uninstall-keep$4"
}
uninstall_finish() {  # uninstall_finish <en|it> <window title>
  work_done "$2" "the uninstall"
  page "$2" $DETAILS "installer-$1-09-uninstalled"
  page "$2" $PAGE_TITLE "installer-$1-10-uninstall-finish"
  wait_for 60 no_file "$folder/VORNA.exe" || fail "VORNA.exe is still there"
}

use_own_prefix "$WINEPREFIX"
use_mail_client
start_version_server

# --- English: install, then uninstall while VORNA runs, the settings removed too
redirect_accounts
install_pages en e "VORNA Setup" with
# What learning and the recent messages leave beside the program goes too.
mkdir -p "$folder/History" && printf 'a message' >"$folder/History/1.txt" && : >"$folder/VORNA.LRN.lock"
uninstall_pages en "VORNA Uninstall" remove ""
uninstall_finish en "VORNA Uninstall"
restored || fail "the uninstall did not give the account its real server"
wait_for 20 no_file "$folder" || fail "the folder is left: $(ls "$folder")"
! listening "$control_port" || fail "VORNA still runs"

# --- Italian: an uninstall whose restore fails says so and removes nothing
redirect_accounts
install_pages it i "Installazione di VORNA" without
uninstall_pages it "Disinstallazione di VORNA" keep "-failing"
message_shown() { drive text "Disinstallazione di VORNA" "$box_text_id" >/dev/null 2>&1; }
wait_for 60 message_shown || fail "no message of the failed restore"
shot "installer-it-11-restore-failed"
shown="$(drive box "Disinstallazione di VORNA" ok 5)"
[[ "$shown" == "Non è stato possibile ripristinare i server POP3 reali"* ]] || fail "message: $shown"
[[ "$shown" == *"VORNA.LOG"* ]] || fail "the message does not say where to look: $shown"
stopped() { [[ "$(drive text "Disinstallazione di VORNA" $HEADER_TITLE)" == "Disinstallazione interrotta" ]]; }
wait_for 30 stopped || fail "the uninstall does not say that it stopped"
sleep 0.5
shot "installer-it-12-uninstall-stopped"
click_control "Disinstallazione di VORNA" $CANCEL  # Cancel, the one button left
drive gone "Disinstallazione di VORNA" 20 >/dev/null || fail "the stopped uninstaller does not close"
[[ -f "$folder/VORNA.exe" && -f "$folder/Uninstall.exe" ]] || fail "the failed uninstall removed the programs"
[[ "$(mail_account_value 00000001 "POP3 Server")" == localhost ]] || fail "the account changed"
grep -q "still points at the filter" "$folder/VORNA.LOG" || fail "VORNA.LOG does not name the account"

# ... and once VORNA.INI holds the real server, the uninstall that keeps the settings
settings_file with
uninstall_pages it "Disinstallazione di VORNA" keep ""
uninstall_finish it "Disinstallazione di VORNA"
restored || fail "the uninstall did not give the account its real server"
[[ -f "$folder/VORNA.INI" ]] || fail "the settings were not kept"
echo "setup and uninstall pages in English and Italian, a failed restore stopping the uninstall: OK"
