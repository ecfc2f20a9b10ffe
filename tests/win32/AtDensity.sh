#!/usr/bin/env bash
# Runs a Windows program under Wine with the screen at DPI dots per inch (Wine's LogPixels, which
# Windows sets from the display's scale: 120 for 125 %, 144 for 150 %, 192 for 200 %), and puts the
# prefix's density back to 96 afterwards, whatever the program did.
#   AtDensity.sh DPI PROGRAM.exe [ARGUMENT...]     WINEPREFIX and WINE come from the caller
set -euo pipefail
dpi=$1
shift
wine=${WINE:-/usr/lib/wine/wine64}
# A failed `wine reg` is tried again, and said if it lasts: its output goes nowhere, and under
# set -e a silent failure of the reset on exit once failed a test whose program had passed, with
# no word why.
set_density() {
    for _ in 1 2 3 4 5; do
        "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 && return 0
    done
    echo "AtDensity.sh: could not set Wine's density to $1 dots per inch" >&2
    return 1
}
trap 'set_density 96' EXIT
set_density "$dpi"
"$wine" "$@"
