#!/usr/bin/env bash
# The mail client's accounts on VORNA.exe's first start, against Wine's registry: the
# user answers Yes to the account question, the POP3 accounts of the mail client are
# pointed at the filter (localhost, 7501..., timeout 300) while VORNA.INI keeps their real
# servers, mail is fetched through 7501, and the control command gives the registry back
# exactly the real values (timeout 60) before the filter ends, also after a crash left
# the registry redirected and Detected at 0.
# Usage: accounts_e2e.sh <VORNA.exe>   (under Wine)
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
source "$e2e/mail_client.sh"
begin_test accounts_e2e
install_program "$1"

keep_mail_client_registry
use_mail_client
mail_account 00000001 "POP3 Server=127.0.0.1" "POP3 Port=$pop_port" "SMTP Email Address=me@example.org"
mail_account 00000002 "IMAP Server=imap.example.org" "SMTP Email Address=imap@example.org"
mail_account 00000003 "POP3 Server=pop.example.org" "SMTP Email Address=other@example.org"
start_pop3_server "$root/demo/mailbox"
start_version_server

crlf_lines '[VORNA]' Language=2 DNSServer=127.0.0.1 "VersionServer=127.0.0.1:$version_port" >"$folder/VORNA.INI"
start_filter
shown="$(drive box VORNA yes 60)" || fail "no account question"
[[ "$shown" == "The email's accounts aren't configured"* ]] || fail "question: $shown"
wait_for_filter 30

[[ "$(mail_account_value 00000001 "POP3 Server")" == localhost ]] || fail "account 1 server not redirected"
[[ "$(mail_account_value 00000001 "POP3 Port")" == 0x1d4d ]] || fail "account 1 port: $(mail_account_value 00000001 "POP3 Port")"
[[ "$(mail_account_value 00000001 "POP3 Timeout")" == 0x12c ]] || fail "account 1 timeout"
[[ "$(mail_account_value 00000003 "POP3 Port")" == 0x1d4e ]] || fail "account 2 (key 00000003) port"
[[ -z "$(mail_account_value 00000002 "POP3 Port")" ]] || fail "the IMAP account was written"
crlf_lines '[VORNA]' Language=2 DNSServer=127.0.0.1 "VersionServer=127.0.0.1:$version_port" '[Accounts]' Detected=1 \
  'MailClientKey=Software\Microsoft\Internet Account Manager\Accounts' RegKey01=00000001 Server01=127.0.0.1 \
  "PortNr01=$pop_port" EmailA01=me@example.org RegKey02=00000003 Server02=pop.example.org PortNr02=110 \
  EmailA02=other@example.org >"$work/expected.ini"
cmp -s "$work/expected.ini" "$folder/VORNA.INI" || fail "VORNA.INI: $(diff <(od -c "$work/expected.ini") <(od -c "$folder/VORNA.INI"))"

greeting="$(pop3_greeting "$(account_port 1)")"
[[ "$greeting" == "+OK demo POP3 server ready"* ]] || fail "through 7501: $greeting"

stop_filter
[[ "$(mail_account_value 00000001 "POP3 Server")" == 127.0.0.1 ]] || fail "account 1 server not restored"
[[ "$(mail_account_value 00000001 "POP3 Port")" == "$(printf '0x%x' "$pop_port")" ]] || fail "account 1 port not restored"
[[ "$(mail_account_value 00000001 "POP3 Timeout")" == 0x3c ]] || fail "account 1 timeout not 60"
[[ "$(mail_account_value 00000003 "POP3 Server")" == pop.example.org ]] || fail "account 2 server not restored"
[[ "$(mail_account_value 00000003 "POP3 Port")" == 0x6e ]] || fail "account 2 port not 110"
cmp -s "$work/expected.ini" "$folder/VORNA.INI" || fail "the control command changed VORNA.INI"

# A crash between the redirection and Detected=1: the registry points at the filter and
# VORNA.INI holds the real servers with Detected=0. Answered No, the control command
# still gives the real servers back, from the file.
mail_account 00000001 "POP3 Server=localhost" "POP3 Port=7501"
sed -i 's/^Detected=1/Detected=0/' "$folder/VORNA.INI"
start_filter
drive box VORNA no 60 >/dev/null || fail "no account question after the crash"
wait_for_filter 30
stop_filter
[[ "$(mail_account_value 00000001 "POP3 Server")" == 127.0.0.1 ]] || fail "account 1 server not restored after the crash"
[[ "$(mail_account_value 00000001 "POP3 Port")" == "$(printf '0x%x' "$pop_port")" ]] || fail "account 1 port not restored after the crash"
echo "accounts redirected on first start and restored by the control command: OK"
