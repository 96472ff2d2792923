#!/usr/bin/env bash
# The mail client's accounts on VORNA.exe's first start, against Wine's registry: the
# user answers Yes to the account question, the POP3 accounts of the mail client are
# pointed at the filter (localhost, 7501..., timeout 300) while VORNA.INI keeps their real
# servers, mail is fetched through 7501, and the control command gives the registry back
# exactly the real values (timeout 60) before the filter ends, also after a crash left
# the registry redirected and Detected at 0.
# Usage: accounts_e2e.sh <VORNA.exe> <runner...>   (UI_DRIVER names ui_driver.exe)
set -euo pipefail
program="$1"; shift
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
folder="$(mktemp -d)"
offset="$(bash "$(dirname "${BASH_SOURCE[0]}")/port_offset.sh" accounts_e2e)"  # this test's own ports
pop_port=$((offset + 110)); control_port=$((7000 + offset)); version_port=$((offset + 300))
accounts='HKCU\Software\Microsoft\Internet Account Manager\Accounts'
mailto='HKCR\mailto\shell\open\command'
pid=""; server_pid=""; version_pid=""
saved_mailto=""
forget_accounts() { "$@" reg delete 'HKCU\Software\Microsoft\Internet Account Manager' /f >/dev/null 2>&1 || true; }
cleanup() {
  if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi
  if [[ -n "$server_pid" ]]; then kill "$server_pid" 2>/dev/null || true; fi
  if [[ -n "$version_pid" ]]; then kill "$version_pid" 2>/dev/null || true; fi
  forget_accounts "$@"
  if [[ -n "$saved_mailto" ]]; then
    "$@" reg add "$mailto" /ve /d "$saved_mailto" /f >/dev/null 2>&1 || true
  else
    "$@" reg delete "$mailto" /ve /f >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
}
trap 'cleanup "$@"' EXIT
fail() { echo "FAIL: $*"; echo "--- output"; cat "$folder/out.txt" 2>/dev/null || true; exit 1; }
value() {  # value <key> <name> <runner...>: the data as reg query prints it
  local key="$1" name="$2"; shift 2
  "$@" reg query "$key" /v "$name" 2>/dev/null | tr -d '\r' | awk -v n="$name" '$0 ~ n { print $NF }'
}

forget_accounts "$@"
saved_mailto="$("$@" reg query "$mailto" /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p' || true)"
"$@" reg add "$mailto" /ve /d '"C:\Program Files\Outlook Express\msimn.exe" /mailurl:%1' /f >/dev/null
"$@" reg add "$accounts\\00000001" /v "POP3 Server" /d 127.0.0.1 /f >/dev/null
"$@" reg add "$accounts\\00000001" /v "POP3 Port" /t REG_DWORD /d "$pop_port" /f >/dev/null
"$@" reg add "$accounts\\00000001" /v "SMTP Email Address" /d me@example.org /f >/dev/null
"$@" reg add "$accounts\\00000002" /v "IMAP Server" /d imap.example.org /f >/dev/null
"$@" reg add "$accounts\\00000002" /v "SMTP Email Address" /d imap@example.org /f >/dev/null
"$@" reg add "$accounts\\00000003" /v "POP3 Server" /d pop.example.org /f >/dev/null
"$@" reg add "$accounts\\00000003" /v "SMTP Email Address" /d other@example.org /f >/dev/null

python3 "$root/demo/pop3_server.py" "$pop_port" "$root/demo/mailbox" >/dev/null 2>&1 &
server_pid=$!
# The version server answers that it knows nothing newer: no question at start-up.
python3 "$root/tests/e2e/version_server.py" "$version_port" 'reply:1|99.99.99|99.99.99' >/dev/null 2>&1 &
version_pid=$!
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/$version_port) 2>/dev/null && break; sleep 0.05; done

cp "$program" "$folder/"
printf '[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\nVersionServer=127.0.0.1:'"$version_port"'\r\n' >"$folder/VORNA.INI"
(cd "$folder" && VORNA_PORT_OFFSET=$offset VORNA_DNS_PORT=$((offset + 53)) "$@" "$(basename "$program")" \
   </dev/null >"$folder/out.txt" 2>&1) &
pid=$!
shown="$("$@" "$UI_DRIVER" box VORNA yes 60)" || fail "no account question"
[[ "$shown" == "The email's accounts aren't configured"* ]] || fail "question: $shown"

for _ in $(seq 300); do
  (exec 3<>/dev/tcp/127.0.0.1/$control_port) 2>/dev/null && break
  kill -0 $pid 2>/dev/null || fail "the program ended"
  sleep 0.1
done

[[ "$(value "$accounts\\00000001" "POP3 Server" "$@")" == localhost ]] || fail "account 1 server not redirected"
[[ "$(value "$accounts\\00000001" "POP3 Port" "$@")" == 0x1d4d ]] || fail "account 1 port: $(value "$accounts\\00000001" "POP3 Port" "$@")"
[[ "$(value "$accounts\\00000001" "POP3 Timeout" "$@")" == 0x12c ]] || fail "account 1 timeout"
[[ "$(value "$accounts\\00000003" "POP3 Port" "$@")" == 0x1d4e ]] || fail "account 2 (key 00000003) port"
[[ -z "$(value "$accounts\\00000002" "POP3 Port" "$@")" ]] || fail "the IMAP account was written"
printf '[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\nVersionServer=127.0.0.1:'"$version_port"'\r\n[Accounts]\r\nDetected=1\r\nMailClientKey=%s\r\nRegKey01=00000001\r\nServer01=127.0.0.1\r\nPortNr01=%s\r\nEmailA01=me@example.org\r\nRegKey02=00000003\r\nServer02=pop.example.org\r\nPortNr02=110\r\nEmailA02=other@example.org\r\n' \
  'Software\Microsoft\Internet Account Manager\Accounts' "$pop_port" >"$folder/expected.ini"
cmp -s "$folder/expected.ini" "$folder/VORNA.INI" || fail "VORNA.INI: $(diff <(od -c "$folder/expected.ini") <(od -c "$folder/VORNA.INI"))"

greeting="$(timeout 10 python3 -c '
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=5)
f = s.makefile("rb")
print(f.readline().decode().strip())
s.sendall(b"QUIT\r\n"); print(f.readline().decode().strip())
' $((offset + 7501)))" || fail "no session through 7501"
[[ "$greeting" == "+OK demo POP3 server ready"* ]] || fail "through 7501: $greeting"

bash "$root/scripts/stop-filter.sh" $control_port || fail "no control port"
wait $pid || fail "the program ended with an error"
pid=""
[[ "$(value "$accounts\\00000001" "POP3 Server" "$@")" == 127.0.0.1 ]] || fail "account 1 server not restored"
[[ "$(value "$accounts\\00000001" "POP3 Port" "$@")" == "$(printf '0x%x' "$pop_port")" ]] || fail "account 1 port not restored"
[[ "$(value "$accounts\\00000001" "POP3 Timeout" "$@")" == 0x3c ]] || fail "account 1 timeout not 60"
[[ "$(value "$accounts\\00000003" "POP3 Server" "$@")" == pop.example.org ]] || fail "account 2 server not restored"
[[ "$(value "$accounts\\00000003" "POP3 Port" "$@")" == 0x6e ]] || fail "account 2 port not 110"
cmp -s "$folder/expected.ini" "$folder/VORNA.INI" || fail "the control command changed VORNA.INI"

# A crash between the redirection and Detected=1: the registry points at the filter and
# VORNA.INI holds the real servers with Detected=0. Answered No, the control command
# still gives the real servers back, from the file.
"$@" reg add "$accounts\\00000001" /v "POP3 Server" /d localhost /f >/dev/null
"$@" reg add "$accounts\\00000001" /v "POP3 Port" /t REG_DWORD /d 7501 /f >/dev/null
sed -i 's/^Detected=1/Detected=0/' "$folder/VORNA.INI"
(cd "$folder" && VORNA_PORT_OFFSET=$offset VORNA_DNS_PORT=$((offset + 53)) "$@" "$(basename "$program")" \
   </dev/null >"$folder/out.txt" 2>&1) &
pid=$!
"$@" "$UI_DRIVER" box VORNA no 60 >/dev/null || fail "no account question after the crash"
for _ in $(seq 300); do
  (exec 3<>/dev/tcp/127.0.0.1/$control_port) 2>/dev/null && break
  kill -0 $pid 2>/dev/null || fail "the program ended"
  sleep 0.1
done
bash "$root/scripts/stop-filter.sh" $control_port || fail "no control port"
wait $pid || fail "the program ended with an error"
pid=""
[[ "$(value "$accounts\\00000001" "POP3 Server" "$@")" == 127.0.0.1 ]] || fail "account 1 server not restored after the crash"
[[ "$(value "$accounts\\00000001" "POP3 Port" "$@")" == "$(printf '0x%x' "$pop_port")" ]] || fail "account 1 port not restored after the crash"
echo "accounts redirected on first start and restored by the control command: OK"
