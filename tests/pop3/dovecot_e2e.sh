#!/usr/bin/env bash
# The filter between real peers: Dovecot (offering STLS and PIPELINING) serving the test
# mailbox and two large messages made at start, dnsmasq serving the test blocklists, and
# two clients through the filter: a raw client that pipelines its commands and compares
# every reply byte for byte with a direct fetch (raw_compare.py), and fetchmail, whose
# deliveries are checked message by message (delivered_check.py). What each message must
# become is stated in expected_mail.py.
# Usage: dovecot_e2e.sh <vorna executable>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
vorna="$1"
work="$(mktemp -d)"
chmod 755 "$work"  # Dovecot serves the mailbox as its own user
# The filter's instance lock in a folder closed to others, as the lock wants it.
runtime="$work/runtime"; mkdir -m 700 "$runtime"
offset="$(bash "$(dirname "${BASH_SOURCE[0]}")/../e2e/port_offset.sh" dovecot_e2e)"  # this test's own ports
pop3_port=$((offset + 110)); dns_port=$((offset + 53)); filter_port=$((offset + 7501))
pid=""
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
  bash "$here/dovecot_fixture.sh" stop "$work/dovecot"
  bash "$here/../dns/dnsmasq_fixture.sh" stop "$work/dns"
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/mail"
cp "$here/mailbox"/*.eml "$work/mail"
/usr/bin/python3 "$here/expected_mail.py" generate "$work/mail"
bash "$here/dovecot_fixture.sh" start "$pop3_port" "$work/dovecot" "$work/mail"
bash "$here/../dns/dnsmasq_fixture.sh" start "$dns_port" "$work/dns"

mkdir -p "$work/filter"
cp "$vorna" "$work/filter/vorna"
printf '[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\n[Accounts]\r\nDetected=1\r\nRegKey01=00000000\r\nServer01=127.0.0.1\r\nPortNr01=%s\r\nEmailA01=test@example.net\r\n' \
  "$pop3_port" >"$work/filter/VORNA.INI"
(cd "$work/filter" && XDG_RUNTIME_DIR="$runtime" VORNA_PORT_OFFSET="$offset" VORNA_DNS_PORT="$dns_port" \
   exec ./vorna </dev/null >"$work/filter.out" 2>&1) &
pid=$!
for _ in $(seq 100); do
  grep -q 'control port' "$work/filter.out" 2>/dev/null && break
  sleep 0.1
done

echo "== raw client, direct and through the filter"
/usr/bin/python3 "$here/raw_compare.py" "$pop3_port" "$filter_port" "$work/mail" --server-offers-stls

echo "== fetchmail through the filter"
mkdir -p "$work/delivered"
cat >"$work/fetchmailrc" <<RC
set no syslog
set invisible
poll 127.0.0.1 service $filter_port protocol pop3 auth password timeout 30
  user "test" there password "secret" is "root" here
  keep fetchall no rewrite sslproto ''
  mda "/bin/sh -c 'cat > $work/delivered/\$\$.eml'"
RC
chmod 600 "$work/fetchmailrc"
fetchmail --nodetach --silent -f "$work/fetchmailrc" -i "$work/fetchids" --pidfile "$work/fetchmail.pid" || { echo "fetchmail failed: $?"; exit 1; }
/usr/bin/python3 "$here/delivered_check.py" "$work/mail" "$work/delivered"
echo "dovecot + fetchmail through the filter: OK"
