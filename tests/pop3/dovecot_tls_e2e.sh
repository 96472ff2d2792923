#!/usr/bin/env bash
# The filter in front of Dovecot with TLS, certificates from a test CA made for the run
# (trusted through CAFile): an account with TLS from the first byte and one with STLS
# on the plain port, and an automatic one on the plain port (which offers STLS), each
# fetched through the filter and compared byte for byte with a direct TLS fetch (spam
# rules included, see expected_mail.py), every login over TLS; and an account whose
# certificate is not for the name it is configured with, which the mail client is
# refused with one -ERR line, nothing sent in the clear.
# Usage: dovecot_tls_e2e.sh <vorna or VORNA.exe> [runner...]   (Windows: UI_DRIVER set)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$here/../.."
program="$1"; shift
runner=("$@")
work="$(mktemp -d)"
chmod 755 "$work"  # Dovecot serves the mailbox as its own user
# The filter's instance lock in a folder closed to others, as the lock wants it.
runtime="$work/runtime"; mkdir -m 700 "$runtime"
offset="$(bash "$(dirname "${BASH_SOURCE[0]}")/../e2e/port_offset.sh" dovecot_tls_e2e)"  # this test's own ports
pop3_port=$((offset + 110)); pop3s_port=$((offset + 995)); dns_port=$((offset + 53))
control_port=$((offset + 7000)); version_port=$((offset + 300)); cut_port=$((offset + 996))
pids=(); filter_pid=""
cleanup() {
  # The filter waited for: the next test's program would be refused as a second copy.
  bash "$root/scripts/stop-filter.sh" $control_port $filter_pid 2>/dev/null || true
  kill "${pids[@]}" 2>/dev/null || true
  bash "$here/dovecot_fixture.sh" stop "$work/dovecot"
  bash "$here/../dns/dnsmasq_fixture.sh" stop "$work/dns"
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$work/filter/VORNA.LOG" 2>/dev/null || true; exit 1; }
listening() { (exec 3<>/dev/tcp/127.0.0.1/$1) 2>/dev/null; }

mkdir "$work/mail"
cp "$here/mailbox"/*.eml "$work/mail"
/usr/bin/python3 "$here/expected_mail.py" generate "$work/mail"
bash "$root/tests/tls/make_certs.sh" "$work/certs" >/dev/null
bash "$here/dovecot_fixture.sh" start "$pop3_port" "$work/dovecot" "$work/mail" "$pop3s_port" \
  "$work/certs/good.pem" "$work/certs/good.key"
bash "$here/../dns/dnsmasq_fixture.sh" start "$dns_port" "$work/dns"
python3 "$root/tests/e2e/version_server.py" $version_port 'reply:1|99.99.99|99.99.99' >/dev/null 2>&1 & pids+=($!)
python3 "$here/cut_tls_server.py" $cut_port "$work/certs/good.pem" "$work/certs/good.key" >/dev/null 2>&1 & pids+=($!)

mkdir -p "$work/filter"
cp "$program" "$work/filter/"
ca="$work/certs/ca.pem"
((${#runner[@]})) && ca="$(winepath -w "$ca")"
account() {  # account <n> <server> <port> <security>
  printf 'RegKey%02d=00000000\r\nServer%02d=%s\r\nPortNr%02d=%s\r\nEmailA%02d=test@example.net\r\nSecurity%02d=%s\r\n' \
    "$1" "$1" "$2" "$1" "$3" "$1" "$1" "$4"
}
{
  printf '[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\nVersionServer=127.0.0.1:%s\r\nCAFile=%s\r\n' $version_port "$ca"
  printf '[Accounts]\r\nDetected=1\r\n'
  account 1 localhost $pop3s_port tls
  account 2 localhost $pop3_port starttls
  account 3 127.0.0.1 $pop3s_port tls  # the certificate names localhost only
  account 4 localhost $cut_port tls
  account 5 localhost $pop3_port auto  # the plain port, whose CAPA offers STLS
} >"$work/filter/VORNA.INI"
name="$(basename "$program")"
if ((${#runner[@]})); then
  (cd "$work/filter" && VORNA_PORT_OFFSET=$offset VORNA_DNS_PORT=$dns_port exec "${runner[@]}" "$name" \
     </dev/null >"$work/filter.out" 2>&1) & filter_pid=$!
else
  (cd "$work/filter" && XDG_RUNTIME_DIR="$runtime" VORNA_PORT_OFFSET=$offset VORNA_DNS_PORT=$dns_port \
     exec "./$name" </dev/null >"$work/filter.out" 2>&1) & filter_pid=$!
fi
for _ in $(seq 300); do listening $control_port && break; sleep 0.1; done
listening $control_port || fail "the filter did not start: $(cat "$work/filter.out")"

for n in 1 2 5; do
  echo "== account $n ($(sed -n "s/^Security0$n=\(.*\)\r$/\1/p" "$work/filter/VORNA.INI")), direct over TLS and through the filter"
  /usr/bin/python3 "$here/raw_compare.py" $pop3s_port $((offset + 7500 + n)) "$work/mail" --server-tls "$work/certs/ca.pem" \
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
print(s.makefile("rb").readline().decode().strip())' $((offset + 7503)))"
[[ "$first" == "-ERR 127.0.0.1: certificate is for another server name"* ]] || fail "account 3 said: $first"
if ((${#runner[@]})); then
  "${runner[@]}" "$UI_DRIVER" box VORNA ok 30 | grep -q 'certificate is for another server name' || fail "no box for account 3"
fi
grep -q '127.0.0.1: certificate is for another server name' "$work/filter/VORNA.LOG" || fail "no log line for account 3"
! grep -q 'user=<test>.*127.0.0.1.*secret' "$work/dovecot/log" 2>/dev/null || fail "the password reached Dovecot"
echo "== account 4: a message cut short over TLS is not released"
reply="$(timeout 30 python3 -c '
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=25)
s.sendall(b"USER test\r\nPASS secret\r\nRETR 1\r\n")
data = b""
while chunk := s.recv(65536):
    data += chunk
print(data.decode(errors="replace"))' $((offset + 7504)))"
[[ "$reply" == "+OK cutting server ready"* ]] || fail "account 4 greeting: ${reply:0:80}"
[[ "$reply" != *"Subject: cut"* ]] || fail "part of the cut message reached the client"
if ((${#runner[@]})); then  # the cut is reported like any connection error
  "${runner[@]}" "$UI_DRIVER" box VORNA ok 10 >/dev/null || true
fi
echo "TLS through the filter: OK"
