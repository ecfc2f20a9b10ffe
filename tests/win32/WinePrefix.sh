# Sourced: a private Wine prefix at $1 made ready for the program and its tests, and Wine's
# variables exported for everything started after it. Debian's Wine needs, for the window as it is
# on Windows:
# - Tahoma in the prefix's own C:\windows\Fonts: Wine does not load /usr/share/wine/fonts, where
#   Debian's fonts-wine has it;
# - its "Light" theme off, with the theme's colours, for the classic look and colours;
# - no winemenubuilder, which would put the installer's shortcuts on this machine's desktop menus;
# - its server started and kept (-p) before the tests, or every test waits for Wine's services.
# The prefix is made anew when it is missing or older than this file.

wine_prefix_setup() {
    local prefix=$1
    export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
    export WINE=/usr/lib/wine/wine64
    local stamp=$prefix/.montecarlo-ready
    # A server of an earlier run, kept (-p) or not, ends first: the prefix's changes are waited
    # for with -w, which waits for the server to end.
    wineserver -k 2>/dev/null || true
    if [[ ! -e $stamp || $stamp -ot ${BASH_SOURCE[0]} ]]; then
        rm -rf "$prefix"
        mkdir -p "$(dirname "$prefix")"
        "$WINE" wineboot --init </dev/null >/dev/null 2>&1
        wineserver -w
        cp /usr/share/wine/fonts/tahoma*.ttf "$prefix/drive_c/windows/Fonts/"
        "$WINE" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' /v ThemeActive /t REG_SZ /d 0 /f >/dev/null
        "$WINE" reg delete 'HKCU\Control Panel\Colors' /f >/dev/null
        wineserver -w
        touch "$stamp"
    fi
    # Neither the server nor the services it starts may hold the caller's output open: a pipe
    # from this script would never end.
    wineserver -p </dev/null >/dev/null 2>&1
    "$WINE" cmd /c exit 0 </dev/null >/dev/null 2>&1 # starts Wine's services now, once
}

wine_prefix_setup "$1"
