#!/usr/bin/env bash
# Builds VORNA.exe and starts it under Wine in a Wine desktop with a taskbar, on your X
# display: the icon appears at the right end of the taskbar; double-click it to show the
# main window. Its files live beside it in build/windows/program.
#   --demo   a program folder of its own with one account served by a local POP3 server
#            (five sample messages) and a local DNS server with a test blocklist; fetch
#            through the filter with: python3 demo/fetch.py 7501
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
demo=0; [[ "${1:-}" == "--demo" ]] && demo=1
if [[ -z "${DISPLAY:-}" ]]; then
  echo "VORNA.exe is a windowed program: run this on an X display (a desktop session, or ssh -X)." >&2
  exit 2
fi
bash scripts/install-deps.sh --tests
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build/windows --target vorna_exe

export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
bash scripts/wine-prefix.sh

folder="$root/build/windows/program"
pids=()
if ((demo)); then
  folder="$(mktemp -d)"
  pop3_port=30110; dns_port=30053; version_port=30300
  cleanup() { kill "${pids[@]}" 2>/dev/null || true; bash "$root/tests/dns/dnsmasq_fixture.sh" stop "$folder/dns"; }
  trap cleanup EXIT
  bash tests/dns/dnsmasq_fixture.sh start "$dns_port" "$folder/dns"
  /usr/bin/python3 demo/pop3_server.py "$pop3_port" demo/mailbox & pids+=($!)
  # A version server that knows nothing newer: the start-up check asks nothing.
  /usr/bin/python3 tests/e2e/version_server.py "$version_port" 'reply:1|99.99.99|99.99.99' & pids+=($!)
  printf '[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\nVersionServer=127.0.0.1:%s\r\n[Accounts]\r\nDetected=1\r\nRegKey01=00000000\r\nServer01=127.0.0.1\r\nPortNr01=%s\r\nEmailA01=demo@example.net\r\n' \
    "$version_port" "$pop3_port" >"$folder/VORNA.INI"
  export VORNA_DNS_PORT="$dns_port"
  echo "Demo: POP3 server on 127.0.0.1:$pop3_port, DNS server on 127.0.0.1:$dns_port."
  echo "Fetch through the filter with:  python3 demo/fetch.py 7501"
fi
mkdir -p "$folder"
cp build/windows/filter/VORNA.exe "$folder/"
echo "Starting VORNA.exe in $folder (close the Wine desktop window to end the session)."
cd "$folder"
wine explorer /desktop=VORNA,1024x700 VORNA.exe
