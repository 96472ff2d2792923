#!/usr/bin/env bash
# Starts or stops a real POP3 server (Dovecot) on 127.0.0.1 with a config of its own in a
# state folder: user "test", password "secret", a Maildir filled from the .eml files of a
# folder (each file one message, written with CR LF line ends). It offers STLS (with a
# certificate made at start) as servers usually do, and takes up to 100 sessions of the
# user at once. With a TLS port it also listens there with TLS from the first byte, and
# both ports show the certificate and key given (else one made at start for localhost).
# Usage: dovecot_fixture.sh start <port> <state folder> <mail folder> [<TLS port> <cert> <key>]
#        dovecot_fixture.sh stop <state folder>
set -euo pipefail
case "$1" in
  start)
    port="$2"; state="$(realpath -m "$3")"; mail="$4"; tls_port="${5:-0}"; cert="${6:-}"; key="${7:-}"
    rm -rf "$state"; mkdir -p "$state/run" "$state/Maildir/new" "$state/Maildir/cur" "$state/Maildir/tmp"
    i=0
    for f in "$mail"/*.eml; do
      i=$((i + 1))
      sed 's/\r$//; s/$/\r/' "$f" >"$state/Maildir/new/$((1700000000 + i)).M$i.vorna-test"
    done
    # The mailbox belongs to the dovecot system user: Dovecot will not serve mail as root.
    uid=$(id -u dovecot); gid=$(id -g dovecot)
    if [[ -n "$cert" ]]; then
      cp "$cert" "$state/cert.pem"; cp "$key" "$state/key.pem"
    else
      openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=localhost \
        -keyout "$state/key.pem" -out "$state/cert.pem" 2>/dev/null
    fi
    echo "test:{PLAIN}secret:$uid:$gid::$state::" >"$state/passwd"
    cat >"$state/dovecot.conf" <<CONF
base_dir = $state/run
state_dir = $state/run
log_path = $state/log
protocols = pop3
listen = 127.0.0.1
ssl = yes
ssl_cert = <$state/cert.pem
ssl_key = <$state/key.pem
disable_plaintext_auth = no
mail_max_userip_connections = 100
auth_mechanisms = plain
first_valid_uid = 1
mail_location = maildir:$state/Maildir
default_login_user = dovenull
default_internal_user = dovecot
passdb {
  driver = passwd-file
  args = $state/passwd
}
userdb {
  driver = passwd-file
  args = $state/passwd
}
service pop3-login {
  inet_listener pop3 {
    address = 127.0.0.1
    port = $port
  }
  inet_listener pop3s {
    address = 127.0.0.1
    port = $tls_port
  }
}
service anvil {
  chroot =
}
service imap-login {
  chroot =
}
service pop3-login {
  chroot =
}
pop3_uidl_format = %f
CONF
    chmod -R a+rX "$state"
    chown -R "$uid:$gid" "$state/Maildir"
    dovecot -c "$state/dovecot.conf"
    for _ in $(seq 50); do
      (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && exit 0
      sleep 0.1
    done
    echo "Dovecot did not start:"; cat "$state/log" 2>/dev/null; exit 1
    ;;
  stop)
    state="$(realpath -m "$2")"
    [[ -f "$state/dovecot.conf" ]] && dovecot -c "$state/dovecot.conf" stop 2>/dev/null || true
    ;;
esac
