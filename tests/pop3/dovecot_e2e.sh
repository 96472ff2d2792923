#!/usr/bin/env bash
# The filter between real peers: Dovecot (offering STLS and PIPELINING) serving the test
# mailbox and two large messages made at start, dnsmasq serving the test blocklists, and
# two clients through the filter: a raw client that pipelines its commands and compares
# every reply byte for byte with a direct fetch (raw_compare.py), and fetchmail, whose
# deliveries are checked message by message (delivered_check.py). What each message must
# become is stated in expected_mail.py.
# Usage: dovecot_e2e.sh <vorna executable>
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/harness.sh"
begin_test dovecot_e2e
here="$root/tests/pop3"
install_program "$1" vorna

mkdir "$work/mail"
cp "$here/mailbox"/*.eml "$work/mail"
/usr/bin/python3 "$here/expected_mail.py" generate "$work/mail"
start_dovecot "$work/mail"
start_dnsmasq

crlf_lines '[VORNA]' Language=2 DNSServer=127.0.0.1 '[Accounts]' Detected=1 RegKey01=00000000 Server01=127.0.0.1 \
  "PortNr01=$pop_port" EmailA01=test@example.net >"$folder/VORNA.INI"
start_filter
wait_for_filter

echo "== raw client, direct and through the filter"
/usr/bin/python3 "$here/raw_compare.py" "$pop_port" "$filter_port" "$work/mail" --server-offers-stls ||
  fail "the raw client's replies through the filter"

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
fetchmail --nodetach --silent -f "$work/fetchmailrc" -i "$work/fetchids" --pidfile "$work/fetchmail.pid" ||
  fail "fetchmail failed: $?"
/usr/bin/python3 "$here/delivered_check.py" "$work/mail" "$work/delivered" || fail "fetchmail's deliveries"
echo "dovecot + fetchmail through the filter: OK"
