#!/usr/bin/env bash
# Runs a Windows program under Wine with the screen at DPI dots per inch (Wine's LogPixels, which
# Windows sets from the display's scale: 120 for 125 %, 144 for 150 %, 192 for 200 %), and puts the
# prefix's density back to 96 afterwards, whatever the program did.
#   AtDensity.sh DPI PROGRAM.exe [ARGUMENT...]     WINEPREFIX and WINE come from the caller
set -euo pipefail
dpi=$1
shift
wine=${WINE:-/usr/lib/wine/wine64}
set_density() {
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
trap 'set_density 96' EXIT
set_density "$dpi"
"$wine" "$@"
