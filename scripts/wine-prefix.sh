#!/usr/bin/env bash
# Prepares the Wine prefix in $WINEPREFIX for the tests and the demo: creates it on the
# first run, and links Wine's own fonts (Debian's fonts-wine) into its Fonts folder on
# every run. This Wine looks for them only there; without them the caption buttons
# draw the letters "0 1 r" in place of Marlett's glyphs.
set -euo pipefail
: "${WINEPREFIX:?set WINEPREFIX}"
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  echo "Preparing the Wine prefix (first run only)..."
  if [[ -n "${DISPLAY:-}" ]]; then wineboot -i >/dev/null 2>&1; else xvfb-run -a wineboot -i >/dev/null 2>&1; fi
  wineserver -w
fi
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
for font in /usr/share/wine/fonts/*; do
  [[ -e "$font" && ! -e "$fonts/${font##*/}" ]] && ln -s "$font" "$fonts/"
done
exit 0
