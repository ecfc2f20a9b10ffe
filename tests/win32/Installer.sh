#!/usr/bin/env bash
# The installer in a fresh Wine prefix: installed silently (/S), its files, its Start-menu shortcut
# and its entry in the list of installed apps checked, the installed program run end to end, then
# uninstalled silently, after which nothing of it may be left: the prefix's files are those it had
# before, and the entry is gone.
#   Installer.sh SETUP.exe PREFIX
# On the X display in DISPLAY, with a window manager.
set -euo pipefail
installer=$(realpath "$1")
prefix=$2
here=$(dirname "$(realpath "$0")")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$prefix"
source "$here/WinePrefix.sh" "$prefix"
trap 'wineserver -k 2>/dev/null || true' EXIT

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\io.github.montecarlopi.MonteCarloPi'
folder="$prefix/drive_c/Program Files/Monte-Carlo Pi"
shortcut="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Монте-Карло.lnk"
# Everything in the prefix's drive C, but the temporary files, which Windows clears by itself.
files() {
    (cd "$prefix/drive_c" && find . -path ./users -prune -o -print | sort)
    (cd "$prefix/drive_c/users" && find . -path '*/Temp' -prune -o -print | sort)
}
files >"$prefix/../installer-files-before"

"$WINE" "$installer" /S
[[ -d $folder ]] || fail "nothing installed in Program Files"
listing=$(cd "$folder" && ls | sort | tr '\n' ' ')
[[ $listing == "LICENSE.txt montecarlo-pi.exe uninstall.exe " ]] || fail "installed: $listing"
[[ -f $shortcut ]] || fail "no Start-menu shortcut Монте-Карло"
# Exported rather than queried: reg writes its answer to a pipe in the console's code page, which
# has no Cyrillic; an exported file is UTF-16.
"$WINE" reg export "$key" 'C:\entry.reg' /reg:64 /y >/dev/null
entry=$(iconv -f UTF-16 -t UTF-8 "$prefix/drive_c/entry.reg" | tr -d '\r')
rm "$prefix/drive_c/entry.reg"
# A value as the file has it: "text" (with \\ and \" escaped), or dword:hexadecimal as a number.
value() {
    local line
    line=$(grep -m1 "^\"$1\"=" <<<"$entry") || return 0
    line=${line#*=}
    if [[ $line == dword:* ]]; then
        echo $((16#${line#dword:}))
    else
        line=${line#\"}
        line=${line%\"}
        line=${line//\\\"/\"}
        echo "${line//\\\\/\\}"
    fi
}
[[ $(value DisplayName) == "Монте-Карло" ]] || fail "DisplayName '$(value DisplayName)'"
[[ $(value Publisher) == "The Monte-Carlo π developers" ]] || fail "Publisher '$(value Publisher)'"
[[ $(value DisplayVersion) == "1.0" ]] || fail "DisplayVersion '$(value DisplayVersion)'"
[[ $(value DisplayIcon) == 'C:\Program Files\Monte-Carlo Pi\montecarlo-pi.exe,0' ]] || fail "DisplayIcon '$(value DisplayIcon)'"
[[ $(value UninstallString) == '"C:\Program Files\Monte-Carlo Pi\uninstall.exe"' ]] ||
    fail "UninstallString '$(value UninstallString)'"
[[ $(value QuietUninstallString) == '"C:\Program Files\Monte-Carlo Pi\uninstall.exe" /S' ]] ||
    fail "QuietUninstallString '$(value QuietUninstallString)'"
size=$(value EstimatedSize)
installed_kb=$(du -sk "$folder" | cut -f1)
((size > 0 && size >= installed_kb / 2 && size <= installed_kb * 2)) || fail "EstimatedSize $size KB for $installed_kb KB"

bash "$here/EndToEnd.sh" "$folder/montecarlo-pi.exe"

# The uninstaller copies itself to the temporary folder and goes on from there.
"$WINE" "$folder/uninstall.exe" /S
end=$((SECONDS + 60))
while [[ -e $folder ]] && ((SECONDS < end)); do sleep 0.2; done
[[ ! -e $folder ]] || fail "the program's folder is left: $(ls "$folder")"
[[ ! -e $shortcut ]] || fail "the shortcut is left"
if "$WINE" reg query "$key" /reg:64 >/dev/null 2>&1; then
    fail "the entry among the installed apps is left"
fi
files >"$prefix/../installer-files-after"
diff "$prefix/../installer-files-before" "$prefix/../installer-files-after" || fail "files left or taken away"
echo "installer: installed, listed, run, uninstalled; nothing left"
