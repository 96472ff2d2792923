# A Wine prefix of a test's own, for what touches a whole user profile (a setup program:
# the programs folder, the Start menu, the installed-apps list, the Run key). Made from
# the prepared test prefix in a moment: Wine's programs and libraries, which nothing
# writes, are hard links; every other file (the registry, win.ini, the profile folders)
# is a copy of the test's own. Sourced after begin_test (harness.sh); then use_own_prefix
# sets WINEPREFIX and starts its Wine server, which ends with the test.

use_own_prefix() {  # use_own_prefix <template prefix>: a copy in $work/prefix
  local template="$1" prefix="$work/prefix"
  cp -al "$template" "$prefix"
  (cd "$template" && find . -type f ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys' \
      -o -iname '*.ocx' -o -iname '*.acm' -o -iname '*.ax' -o -iname '*.cpl' -o -iname '*.tlb' -o -iname '*.msstyles' \
      -o -iname '*.ds' -o -iname '*.com' \) -print0) |
    while IFS= read -r -d '' file; do cp --remove-destination -p "$template/$file" "$prefix/$file"; done
  export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # One Wine server for the whole test: otherwise it ends a moment after each command's
  # last process, and a command started while it winds down can fail (a registry write
  # or read lost now and then on a busy machine).
  wineserver -p 2>/dev/null
  at_end 'wineserver -k 2>/dev/null'
}

# The Linux processes of a Windows program running in this prefix (other tests run theirs
# in other prefixes at the same time).
own_processes() {  # own_processes <program file name>
  local pid
  for pid in $(pgrep -f "$1" || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
  return 0
}
