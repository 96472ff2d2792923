#!/usr/bin/env bash
# Installs what building and testing need on a fresh Debian machine (run as root).
#   --tests   also what the test suites use (Wine, a virtual X display, DNS, POP3 and TLS peers)
#   --demo    also what the demo uses (a DNS server, Python)
set -euo pipefail
want_tests=0; want_demo=0
[[ "${1:-}" == "--tests" ]] && want_tests=1
[[ "${1:-}" == "--demo" ]] && want_demo=1

# openssl: the build reads the release key with it (and makes a test key).
# nsis: makensis builds the Windows setup program; python3 draws the program's icon file.
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev googletest libbenchmark-dev libasio-dev libssl-dev openssl
          g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev nsis python3)
if ((want_demo)); then
  packages+=(dnsmasq-base python3)
fi
if ((want_tests)); then
  # fonts-wine: Wine's own fonts, among them the glyphs of the caption buttons.
  packages+=(wine wine64 fonts-wine xvfb xauth dnsmasq-base openssl python3-dnspython clang libclang-rt-dev dovecot-pop3d fetchmail imagemagick xdotool)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  ((EUID == 0)) || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
