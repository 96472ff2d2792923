#!/usr/bin/env bash
# The setup program in silent mode, in a Wine prefix of the test's own (a fresh user):
#  - install: the programs (and nothing else) in the user's local programs folder, the
#    Start menu shortcut, the Run value, the installed-apps entry; the Run value's command
#    starts a filter that serves its accounts (the logon start);
#  - upgrade while the filter runs: it ends without giving the accounts back (the mail
#    client stays pointed at it), VORNA.INI and VORNA.TXT are kept byte for byte, so is
#    what the installer did not put there, and the filter runs again;
#  - uninstall with the filter running and with it stopped, each with redirected
#    accounts of the mail client: their real servers are back, the programs, shortcuts,
#    Run value and installed-apps entry are gone, the settings kept;
#  - an uninstall whose restore fails (VORNA.INI without the real servers) removes nothing;
#  - an upgrade keeps the logon start turned off, and one that cannot end the filter
#    changes nothing.
# Usage: installer_e2e.sh <setup.exe> <VORNA.exe> <Narvel.exe> <version>   (under Wine)
# WINEPREFIX names the prepared test prefix, which is copied.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
source "$e2e/mail_client.sh"
source "$e2e/own_wine_prefix.sh"
begin_test installer_e2e
setup="$1"; vorna="$2"; narvel="$3"; version="$4"
wine() { "${runner[@]}" "$@"; }
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VORNA'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
no_file() { [[ ! -e "$1" ]]; }
no_entry() { ! wine reg query "$uninstall_key" >/dev/null 2>&1; }  # no installed-apps entry
alive() { [[ -r "/proc/$1/stat" && "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" != Z ]]; }  # not ended
question_shown() { drive text VORNA "$box_text_id" >/dev/null 2>&1; }
filter_runs() { [[ -n "$(own_processes '\\VORNA\.exe$')" ]]; }
no_filter_runs() { ! filter_runs; }

# Two accounts of the mail client pointed at the filter, as the first start leaves them.
redirect_accounts() {
  local n
  for n in 1 2; do
    mail_account "0000000$n" "POP3 Server=localhost" "POP3 Port=$((7500 + n))" "POP3 Timeout=300" \
      "SMTP Email Address=user$n@example.org"
  done
}
# The settings of a filter that redirected them: their real servers, loopback only.
settings_file() {  # settings_file [accounts section]
  printf '[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\nVersionServer=127.0.0.1:%s\r\n%s' "$version_port" "${1:-}" \
    >"$folder/VORNA.INI"
}
real_servers='[Accounts]\r\nDetected=1\r\nMailClientKey=Software\\Microsoft\\Internet Account Manager\\Accounts\r\n'
real_servers+='RegKey01=00000001\r\nServer01=pop.one.example\r\nPortNr01=110\r\nEmailA01=user1@example.org\r\n'
real_servers+='RegKey02=00000002\r\nServer02=pop.two.example\r\nPortNr02=995\r\nEmailA02=user2@example.org\r\n'
real_servers="$(printf "$real_servers")"$'\r\n'
accounts_restored() {  # accounts_restored <what>
  [[ "$(mail_account_value 00000001 "POP3 Server")" == pop.one.example ]] || fail "$1: account 1's server not back"
  [[ "$(mail_account_value 00000001 "POP3 Port")" == 0x6e ]] || fail "$1: account 1's port not back"
  [[ "$(mail_account_value 00000002 "POP3 Server")" == pop.two.example ]] || fail "$1: account 2's server not back"
  [[ "$(mail_account_value 00000002 "POP3 Port")" == 0x3e3 ]] || fail "$1: account 2's port not back"
  [[ "$(mail_account_value 00000002 "POP3 Timeout")" == 0x3c ]] || fail "$1: account 2's time limit not 60 s"
}
accounts_redirected() {  # accounts_redirected <what>
  [[ "$(mail_account_value 00000001 "POP3 Server")" == localhost ]] || fail "$1: account 1 no longer redirected"
  [[ "$(mail_account_value 00000002 "POP3 Port")" == 0x1d4e ]] || fail "$1: account 2 no longer redirected"
}
install() { wine "$setup" /S || fail "setup ended with status $?"; }
# The programs, shortcuts, Run value and installed-apps entry are gone; the settings stay.
removed() {  # removed <what>
  wait_for 60 no_file "$folder/VORNA.exe" || fail "$1: VORNA.exe is still there"
  wait_for 20 no_file "$folder/Uninstall.exe" || fail "$1: the uninstaller is still there"
  # The uninstaller goes on after deleting itself: the installed-apps entry is the last
  # thing it removes.
  wait_for 20 no_entry || fail "$1: the installed-apps entry is left"
  for file in Narvel.exe; do [[ ! -e "$folder/$file" ]] || fail "$1: $file left"; done
  [[ ! -e "$menu" ]] || fail "$1: the Start menu folder is left"
  [[ -z "$(reg_value "$run_key" VORNA)" ]] || fail "$1: the Run value is left"
  [[ -f "$folder/VORNA.INI" && -f "$folder/VORNA.TXT" ]] || fail "$1: the silent mode removed the settings"
}
# Runs the command of the Run value, as the logon does.
logon_start() {
  local command program
  command="$(reg_value "$run_key" VORNA)"
  [[ "$command" =~ ^\"([^\"]+)\"$ ]] || fail "Run value: $command"
  program="${BASH_REMATCH[1]}"
  (wine "$program" </dev/null >/dev/null 2>&1 &)
  wait_for 60 listening "$(account_port 2)" || fail "the filter started at logon does not serve account 2"
}

use_own_prefix "$WINEPREFIX"
use_mail_client
start_version_server

# --- a fresh install
install
location="$(reg_value "$uninstall_key" InstallLocation)"
[[ "$location" == 'C:\users\'*'\AppData\Local\Programs\VORNA' ]] || fail "installed in $location"
folder="$(wine winepath -u "$location" | tr -d '\r')"; folder="${folder%/}"
user="${location#C:\\users\\}"; user="${user%%\\*}"
menu="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/VORNA"
[[ "$(cd "$folder" && ls | sort | tr '\n' ' ')" == "Narvel.exe Uninstall.exe VORNA.exe " ]] ||
  fail "the folder holds: $(ls "$folder")"
cmp -s "$vorna" "$folder/VORNA.exe" || fail "VORNA.exe is not the one built"
cmp -s "$narvel" "$folder/Narvel.exe" || fail "Narvel.exe is not the one built"
[[ -f "$menu/VORNA.lnk" ]] || fail "no Start menu shortcut: $(ls "$(dirname "$menu")")"
grep -qa 'VORNA.exe' "$menu/VORNA.lnk" || fail "the shortcut does not name VORNA.exe"
[[ "$(reg_value "$run_key" VORNA)" == "\"$location\\VORNA.exe\"" ]] || fail "Run value: $(reg_value "$run_key" VORNA)"
for expected in "DisplayName=VORNA" "DisplayVersion=$version" "Publisher=VORNA" "DisplayIcon=$location\\VORNA.exe,0" \
    "UninstallString=\"$location\\Uninstall.exe\"" "QuietUninstallString=\"$location\\Uninstall.exe\" /S"; do
  [[ "$(reg_value "$uninstall_key" "${expected%%=*}")" == "${expected#*=}" ]] ||
    fail "installed-apps ${expected%%=*}: $(reg_value "$uninstall_key" "${expected%%=*}")"
done
size="$(reg_value "$uninstall_key" EstimatedSize)"
(( size > 1000 )) || fail "installed-apps size: $size KB"

# --- the logon start serves the accounts the settings hold
redirect_accounts
settings_file "$real_servers"
printf 'friend@example.org\r\n"a, b"@example.org\r\n' >"$folder/VORNA.TXT"
logon_start
old_filter="$(own_processes '\\VORNA\.exe$')"

# --- an upgrade while it runs
# What the filter learned (the store /learn writes) and a folder of another's making.
wine "$folder/VORNA.exe" /learn spam "$(wine winepath -w "$root/demo/mailbox/4-keyword.eml" | tr -d '\r')" \
  >/dev/null 2>&1 || fail "VORNA.exe /learn failed"
[[ -s "$folder/VORNA.LRN" ]] || fail "no VORNA.LRN learned"
mkdir -p "$folder/History" && printf 'one message' >"$folder/History/record"
for file in VORNA.INI VORNA.TXT VORNA.LRN; do cp "$folder/$file" "$work/$file"; done
install
accounts_redirected "the upgrade"
cmp -s "$work/VORNA.INI" "$folder/VORNA.INI" || fail "the upgrade changed VORNA.INI"
cmp -s "$work/VORNA.TXT" "$folder/VORNA.TXT" || fail "the upgrade changed VORNA.TXT"
cmp -s "$work/VORNA.LRN" "$folder/VORNA.LRN" && [[ "$(cat "$folder/History/record")" == "one message" ]] ||
  fail "the upgrade lost what the filter had learned"
for pid in $old_filter; do ! alive "$pid" || fail "the filter from before the upgrade still runs"; done
wait_for 60 listening "$(account_port 2)" || fail "the filter does not run again after the upgrade"
[[ -n "$(own_processes '\\VORNA\.exe$')" ]] || fail "no filter process after the upgrade"

# --- uninstall with the filter running
wine "$folder/Uninstall.exe" /S
removed "uninstall with the filter running"
accounts_restored "uninstall with the filter running"
wait_for 30 no_filter_runs || fail "the filter still runs after the uninstall"
! listening "$control_port" || fail "the control port still listens"
cmp -s "$work/VORNA.LRN" "$folder/VORNA.LRN" || fail "the silent uninstall removed the learned data"
grep -q $'^Detected=0\r$' "$folder/VORNA.INI" || fail "Detected is not 0 after the restore: $(cat "$folder/VORNA.INI")"

# --- uninstall with the filter stopped
install
redirect_accounts
settings_file "$real_servers"
wine "$folder/Uninstall.exe" /S
removed "uninstall with the filter stopped"
accounts_restored "uninstall with the filter stopped"

# --- a restore that fails: VORNA.INI does not hold the real servers. The uninstaller
# runs in place (_?=) so that its exit status is seen; it removes nothing.
install
redirect_accounts
settings_file
status=0
wine "$folder/Uninstall.exe" /S "_?=$location" || status=$?
((status == 2)) || fail "the uninstall whose restore failed ended with status $status"
[[ -f "$folder/VORNA.exe" && -f "$folder/Narvel.exe" && -f "$menu/VORNA.lnk" ]] || fail "a failed restore removed files"
[[ -n "$(reg_value "$run_key" VORNA)" ]] || fail "a failed restore removed the Run value"
wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "a failed restore removed the installed-apps entry"
accounts_redirected "a failed restore"
grep -q "Account user1@example.org (00000001) still points at the filter" "$folder/VORNA.LOG" ||
  fail "VORNA.LOG does not say which account is not back"

# --- an upgrade keeps the logon start turned off
wine reg delete "$run_key" /v VORNA /f >/dev/null
install
[[ -z "$(reg_value "$run_key" VORNA)" ]] || fail "the upgrade turned the logon start on again"

# --- a filter that cannot be ended (it waits for its first-start question, with its
# control port not yet open) stops the upgrade, which changes nothing
settings_file
(wine "$folder/VORNA.exe" </dev/null >/dev/null 2>&1 &)
wait_for 60 question_shown || fail "no first-start question"
status=0
wine "$setup" /S || status=$?
((status == 2)) || fail "the upgrade that could not end the filter ended with status $status"
question_shown || fail "the waiting filter was ended"
grep -q "did not end through control port $control_port" "$folder/VORNA.LOG" || fail "VORNA.LOG does not say why"
drive box VORNA no 10 >/dev/null || fail "the question could not be answered"
wait_for 30 listening "$control_port" || fail "the filter does not go on after the question"
bash "$root/scripts/stop-filter.sh" "$control_port" >/dev/null || fail "no control port"
wait_for 30 no_filter_runs || fail "the filter did not end"
echo "silent install, logon start, upgrade, uninstall (filter running, stopped, failed restore), refused upgrade: OK"
