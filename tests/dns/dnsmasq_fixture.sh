#!/usr/bin/env bash
# Starts or stops a real DNS server (dnsmasq) on 127.0.0.1 serving the test zone bl.test:
#   2.0.0.127.bl.test A 127.0.0.2     alias.bl.test CNAME 2.0.0.127.bl.test
#   txt.bl.test TXT "listed" "see web" (and no A)    bl.test MX 10 mx.bl.test
#   v6.bl.test AAAA 2001:db8::1       bl.test SOA (authoritative)    anything else NXDOMAIN
# Usage: dnsmasq_fixture.sh start <port> <state folder> | stop <state folder>
set -euo pipefail
case "$1" in
  start)
    port="$2"; state="$3"
    mkdir -p "$state"
    rm -f "$state/log"
    setsid dnsmasq --keep-in-foreground --conf-file=/dev/null --port="$port" --listen-address=127.0.0.1 \
      --bind-interfaces --no-resolv --no-hosts --user=root --local=/bl.test/ \
      --host-record=2.0.0.127.bl.test,127.0.0.2 --cname=alias.bl.test,2.0.0.127.bl.test \
      --mx-host=bl.test,mx.bl.test,10 '--txt-record=txt.bl.test,listed,see web' \
      --host-record=v6.bl.test,2001:db8::1 --auth-zone=bl.test --auth-server=ns.bl.test \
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
    [[ -f "$state/pid" ]] && kill "$(cat "$state/pid")" 2>/dev/null || true
    rm -f "$state/pid"
    ;;
esac
