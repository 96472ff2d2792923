#!/usr/bin/env bash
# Starts or stops the TLS test servers (tls_server.py) on 127.0.0.1, seven ports from
# <first port> on or the next seven free ones, with certificates made afresh in
# <state folder>/certs. The base port taken is in <state folder>/ready.
# Usage: tls_fixture.sh start <first port> <state folder> | stop <state folder>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
case "$1" in
  start)
    port="$2"; state="$3"
    mkdir -p "$state"
    rm -f "$state/ready"
    bash "$here/make_certs.sh" "$state/certs"
    setsid /usr/bin/python3 "$here/tls_server.py" "$port" "$state/certs" "$state/ready" \
      </dev/null >"$state/out" 2>&1 &
    echo $! >"$state/pid"
    for _ in $(seq 50); do
      [[ -f "$state/ready" ]] && exit 0
      kill -0 "$(cat "$state/pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "the TLS test servers did not start:"; cat "$state/out"; exit 1
    ;;
  stop)
    state="$2"
    [[ -f "$state/pid" ]] && kill "$(cat "$state/pid")" 2>/dev/null || true
    rm -f "$state/pid"
    ;;
esac
