#!/usr/bin/env bash
# A demo with no mail account: a local POP3 server with five sample messages, a local DNS
# server with a test blocklist (192.0.2.66 listed by one list), the filter in front of
# them, and Python's POP3 client fetching through it. Everything stays on 127.0.0.1.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh --demo
cmake -S . -B build/linux -G Ninja >/dev/null
cmake --build build/linux --target vorna

offset="${VORNA_DEMO_PORT_OFFSET:-30000}"
pop3_port=$((offset + 110)); dns_port=$((offset + 53))
work="$(mktemp -d)"
pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null || true; bash tests/dns/dnsmasq_fixture.sh stop "$work/dns"; rm -rf "$work"; }
trap cleanup EXIT

echo "Starting a DNS server with a test blocklist on 127.0.0.1:$dns_port"
bash tests/dns/dnsmasq_fixture.sh start "$dns_port" "$work/dns"
echo "Starting a POP3 server with $(ls demo/mailbox | wc -l) sample messages on 127.0.0.1:$pop3_port"
/usr/bin/python3 demo/pop3_server.py "$pop3_port" demo/mailbox & pids+=($!)

mkdir -p "$work/filter"
cp build/linux/filter/vorna "$work/filter/"
printf '[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\n[Accounts]\r\nDetected=1\r\nRegKey01=00000000\r\nServer01=127.0.0.1\r\nPortNr01=%s\r\nEmailA01=demo@example.net\r\n' \
  "$pop3_port" >"$work/filter/VORNA.INI"
echo "Starting the filter (program folder $work/filter)"
(cd "$work/filter" && XDG_RUNTIME_DIR="$work" VORNA_PORT_OFFSET="$offset" VORNA_DNS_PORT="$dns_port" exec ./vorna </dev/null) & pids+=($!)
for _ in $(seq 50); do
  (exec 3<>/dev/tcp/127.0.0.1/$((7501 + offset))) 2>/dev/null && break
  sleep 0.1
done

echo "Fetching through the filter on 127.0.0.1:$((7501 + offset)):"
/usr/bin/python3 demo/fetch.py $((7501 + offset))
bash scripts/stop-filter.sh $((7000 + offset))
wait "${pids[1]}" 2>/dev/null || true
