#!/usr/bin/env bash
# The filter in front of Dovecot with TLS, certificates from a test CA made for the run
# (trusted through CAFile): an account with TLS from the first byte and one with STLS
# on the plain port, and an automatic one on the plain port (which offers STLS), each
# fetched through the filter and compared byte for byte with a direct TLS fetch (spam
# rules included, see expected_mail.py), every login over TLS; and an account whose
# certificate is not for the name it is configured with, which the mail client is
# refused with one -ERR line, nothing sent in the clear.
# Usage: dovecot_tls_e2e.sh <vorna or VORNA.exe>
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/harness.sh"
begin_test dovecot_tls_e2e
here="$root/tests/pop3"
pop3s_port=$((offset + 995)); cut_port=$((offset + 996))
install_program "$1"

mkdir "$work/mail"
cp "$here/mailbox"/*.eml "$work/mail"
/usr/bin/python3 "$here/expected_mail.py" generate "$work/mail"
bash "$root/tests/tls/make_certs.sh" "$work/certs" >/dev/null
start_dovecot "$work/mail" "$pop3s_port" "$work/certs/good.pem" "$work/certs/good.key"
start_dnsmasq
start_version_server
background python3 "$here/cut_tls_server.py" $cut_port "$work/certs/good.pem" "$work/certs/good.key" >/dev/null 2>&1

account() {  # account <n> <server> <port> <security>
  printf 'RegKey%02d=00000000\r\nServer%02d=%s\r\nPortNr%02d=%s\r\nEmailA%02d=test@example.net\r\nSecurity%02d=%s\r\n' \
    "$1" "$1" "$2" "$1" "$3" "$1" "$1" "$4"
}
{
  crlf_lines '[VORNA]' Language=2 DNSServer=127.0.0.1 "VersionServer=127.0.0.1:$version_port" \
    "CAFile=$(program_path "$work/certs/ca.pem")" '[Accounts]' Detected=1
  account 1 localhost $pop3s_port tls
  account 2 localhost $pop_port starttls
  account 3 127.0.0.1 $pop3s_port tls  # the certificate names localhost only
  account 4 localhost $cut_port tls
  account 5 localhost $pop_port auto  # the plain port, whose CAPA offers STLS
} >"$folder/VORNA.INI"
start_filter
wait_for_filter 30

for n in 1 2 5; do
  echo "== account $n ($(sed -n "s/^Security0$n=\(.*\)\r$/\1/p" "$folder/VORNA.INI")), direct over TLS and through the filter"
  /usr/bin/python3 "$here/raw_compare.py" $pop3s_port "$(account_port $n)" "$work/mail" --server-tls "$work/certs/ca.pem" \
    || fail "account $n"
done

logins="$(grep -c 'Login: user=<test>' "$work/dovecot/log" || true)"
((logins >= 6)) || fail "Dovecot logged $logins logins"
! grep 'Login: user=<test>' "$work/dovecot/log" | grep -v ', TLS' || fail "a login without TLS"

echo "== account 3: a certificate for another name is refused"
first="$(timeout 20 python3 -c '
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=15)
s.sendall(b"USER test\r\nPASS secret\r\n")
print(s.makefile("rb").readline().decode().strip())' "$(account_port 3)")"
[[ "$first" == "-ERR 127.0.0.1: certificate is for another server name"* ]] || fail "account 3 said: $first"
if ((windows)); then
  drive box VORNA ok 30 | grep -q 'certificate is for another server name' || fail "no box for account 3"
fi
grep -q '127.0.0.1: certificate is for another server name' "$folder/VORNA.LOG" || fail "no log line for account 3"
! grep -q 'user=<test>.*127.0.0.1.*secret' "$work/dovecot/log" 2>/dev/null || fail "the password reached Dovecot"
echo "== account 4: a message cut short over TLS is not released"
reply="$(timeout 30 python3 -c '
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=25)
s.sendall(b"USER test\r\nPASS secret\r\nRETR 1\r\n")
data = b""
while chunk := s.recv(65536):
    data += chunk
print(data.decode(errors="replace"))' "$(account_port 4)")"
[[ "$reply" == "+OK cutting server ready"* ]] || fail "account 4 greeting: ${reply:0:80}"
[[ "$reply" != *"Subject: cut"* ]] || fail "part of the cut message reached the client"
if ((windows)); then  # the cut is reported like any connection error
  drive box VORNA ok 10 >/dev/null || true
fi
echo "TLS through the filter: OK"
