#!/usr/bin/env bash
# Starts or stops a real DNS server (dnsmasq) on 127.0.0.1 serving the test zone bl.test:
#   2.0.0.127.bl.test A 127.0.0.2     alias.bl.test CNAME 2.0.0.127.bl.test
#   txt.bl.test TXT "listed" "see web" (and no A)    bl.test MX 10 mx.bl.test
#   v6.bl.test AAAA 2001:db8::1       bl.test SOA (authoritative)    anything else NXDOMAIN
# and the 16 blocklist zones: every name NXDOMAIN but 66.2.0.192.sbl.spamhaus.org
# (127.0.0.2); korea.services.net lists every address; dnsbl.ahbl.org is forwarded to a
# server that never answers (port + 2), so its lookups meet silence.
# And zones a user may list: own.test lists 192.0.2.77 with 127.0.1.2, the keyed zone
# k3yabc.dq.test lists it with 127.0.0.4, refusing.test refuses every query
# (127.255.255.254, as a list does for a public resolver).
# Usage: dnsmasq_fixture.sh start <port> <state folder> | stop <state folder>
set -euo pipefail
case "$1" in
  start)
    port="$2"; state="$3"
    mkdir -p "$state"
    rm -f "$state/log"
    silent_port=$((port + 2))  # clear of the other fixtures' and tests' ports
    setsid /usr/bin/python3 -c "
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(('127.0.0.1', $silent_port))
while True:
    s.recvfrom(4096)
" </dev/null >/dev/null 2>&1 &
    echo $! >"$state/silent.pid"
    zones=()
    for zone in l1.spews.dnsbl.sorbs.net l2.spews.dnsbl.sorbs.net sbl.spamhaus.org cbl.abuseat.org \
                unconfirmed.dsbl.org list.dsbl.org relays.ordb.org blackholes.mail-abuse.org dnsbl.njabl.org \
                dnsbl.sorbs.net dynablock.easynet.nl bl.spamcop.net combined-HIB.dnsiplists.completewhois.com \
                blacklist.spambag.org; do
      zones+=("--local=/$zone/")
    done
    setsid dnsmasq --keep-in-foreground --conf-file=/dev/null --port="$port" --listen-address=127.0.0.1 \
      --bind-interfaces --no-resolv --no-hosts --user=root --local=/bl.test/ \
      --host-record=2.0.0.127.bl.test,127.0.0.2 --cname=alias.bl.test,2.0.0.127.bl.test \
      --mx-host=bl.test,mx.bl.test,10 '--txt-record=txt.bl.test,listed,see web' \
      --host-record=v6.bl.test,2001:db8::1 --auth-zone=bl.test --auth-server=ns.bl.test \
      "${zones[@]}" --host-record=66.2.0.192.sbl.spamhaus.org,127.0.0.2 \
      --address=/korea.services.net/127.0.0.2 --server=/dnsbl.ahbl.org/127.0.0.1#"$silent_port" \
      --local=/own.test/ --host-record=77.2.0.192.own.test,127.0.1.2 \
      --local=/dq.test/ --host-record=77.2.0.192.k3yabc.dq.test,127.0.0.4 \
      --address=/refusing.test/127.255.255.254 \
      --log-facility="$state/log" </dev/null >"$state/out" 2>&1 &
    echo $! >"$state/pid"
    for _ in $(seq 50); do
      grep -q 'started' "$state/log" 2>/dev/null && exit 0
      kill -0 "$(cat "$state/pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "dnsmasq did not start:"; cat "$state/out" "$state/log" 2>/dev/null; exit 1
    ;;
  stop)
    state="$2"
    for pidfile in "$state/pid" "$state/silent.pid"; do
      [[ -f "$pidfile" ]] && kill "$(cat "$pidfile")" 2>/dev/null || true
      rm -f "$pidfile"
    done
    ;;
esac
