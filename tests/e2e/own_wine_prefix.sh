# A Wine prefix of a test's own, for what touches a whole user profile (a setup program:
# the programs folder, the Start menu, the installed-apps list, the Run key). Made from
# the prepared test prefix in a moment: Wine's programs and libraries, which nothing
# writes, are hard links; every other file (the registry, win.ini, the profile folders)
# is a copy of the test's own. Sourced; then use_own_prefix <template> <folder> sets
# WINEPREFIX, and end_own_prefix stops its Wine server.

use_own_prefix() {  # use_own_prefix <template prefix> <new prefix folder>
  local template="$1" prefix="$2"
  cp -al "$template" "$prefix"
  (cd "$template" && find . -type f ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys' \
      -o -iname '*.ocx' -o -iname '*.acm' -o -iname '*.ax' -o -iname '*.cpl' -o -iname '*.tlb' -o -iname '*.msstyles' \
      -o -iname '*.ds' -o -iname '*.com' \) -print0) |
    while IFS= read -r -d '' file; do cp --remove-destination -p "$template/$file" "$prefix/$file"; done
  export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

end_own_prefix() { wineserver -k 2>/dev/null || true; }

# The Linux processes of a Windows program running in this prefix (other tests run theirs
# in other prefixes at the same time).
own_processes() {  # own_processes <program file name>
  local pid
  for pid in $(pgrep -f "$1" || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
  return 0
}
