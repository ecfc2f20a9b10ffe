#!/usr/bin/env bash
# The installer in a fresh Wine prefix: installed silently (/S), its files, its Start-menu shortcut
# and its entry in the list of installed apps checked, and the installed program run end to end.
# While the program runs, neither the installer nor the uninstaller may change anything: silent,
# they end with status 2; asked, they say why in a box with Retry and Cancel, ask again on Retry
# while it still runs, and go on once it is closed (the upgrade here), or end on Cancel (the first
# uninstall; the second goes on). The program's own folder is kept for an upgrade: installed
# into another one, setup offers that folder and upgrades it there, asked or silent; given a third,
# it moves the program there, once it is closed. Uninstalled at last, nothing of it may be left: the prefix's files are those it had before, and the entry is
# gone. The boxes and pages are told apart by their titles, and read with WindowTexts.exe.
#   Installer.sh SETUP.exe PREFIX WindowTexts.exe
# On the X display in DISPLAY, with a window manager.
set -euo pipefail
installer=$(realpath "$1")
prefix=$2
window_texts=$3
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
# poll SECONDS COMMAND...: runs the command until it succeeds, for at most that long.
poll() {
    local limit=$1
    shift
    local end=$((SECONDS + limit))
    until "$@"; do
        ((SECONDS < end)) || return 1
        sleep 0.2
    done
}

# The entry among the installed apps, exported rather than queried: reg writes its answer to a
# pipe in the console's code page, which has no Cyrillic; an exported file is UTF-16.
read_entry() {
    "$WINE" reg export "$key" 'C:\entry.reg' /reg:64 /y >/dev/null
    entry=$(iconv -f UTF-16 -t UTF-8 "$prefix/drive_c/entry.reg" | tr -d '\r')
    rm "$prefix/drive_c/entry.reg"
}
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

# What an installer or uninstaller may change: the installed files and the shortcut, each with its
# size and time, and the entry.
installed_state() {
    find "$1" "$shortcut" -printf '%p %s %T@\n' | sort
    read_entry
    echo "$entry"
}

# The program from its installed folder (or the one given), its window up.
start_program() {
    "$WINE" "${1:-$folder}/montecarlo-pi.exe" </dev/null >/dev/null 2>&1 &
    program=$!
    poll 60 window_titled 'Монте-Карло' >/dev/null || fail "the installed program shows no window"
}
close_program() {
    press "$(window_titled 'Монте-Карло')" alt+F4
    program_ended() { ! kill -0 "$program" 2>/dev/null; }
    poll 20 program_ended || fail "the program does not end when its window closes"
    wait "$program" || fail "the program ended with status $?"
}

# The first window with exactly this title, if any.
window_titled() {
    local id
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -1)
    [[ -n $id ]] && echo "$id"
}
# A window with exactly this title other than the one given (a box shown again after Retry).
new_window_titled() {
    local id
    for id in $(xdotool search --name "^$1\$" 2>/dev/null); do
        [[ $id != "$2" ]] && echo "$id" && return 0
    done
    return 1
}
# press WINDOW KEY: the key, typed into that window once it is active.
press() {
    local window=$1
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    window_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$window" ]]; }
    poll 10 window_active || fail "window $window ($(xdotool getwindowname "$window")) is not active"
    xdotool key "$2"
}
# The texts a window shows, one a line.
texts() { "$WINE" "$window_texts" "$1"; }
# The folder a directory page offers, without the trailing \ the page adds.
offered_folder() {
    local offered
    offered=$(texts "$1" | grep '^C:\\') || return 1
    echo "${offered%\\}"
}

# The question that the running program brings, in a box titled TITLE: what it says, Retry and
# Cancel. Prints the box's window.
question() {
    local title=$1 action=$2 box shown
    box=$(poll 60 window_titled "$title") || fail "no box titled '$title' while the program runs"
    shown=$(texts "$title" | sort)
    [[ $shown == "$(printf '%s\n' '&Retry' 'Cancel' \
        "Монте-Карло is running, and it cannot be $action while it runs.\\n\\nClose its window, then press Retry. Cancel leaves the program as it is." |
        sort)" ]] || fail "the box '$title' says: $shown"
    echo "$box"
}

# The uninstaller's copy of itself in the temporary folder, in this prefix, running. The uninstaller
# starts it and ends at once: its status is the copy's only when run in place with _?=FOLDER.
uninstaller_running() {
    local pid
    for pid in $(pgrep -f '\\Un\.exe( |$)'); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
    done
    return 1
}
uninstaller_ended() { ! uninstaller_running; }

files >"$prefix/../installer-files-before"

"$WINE" "$installer" /S
[[ -d $folder ]] || fail "nothing installed in Program Files"
listing=$(cd "$folder" && ls | sort | tr '\n' ' ')
[[ $listing == "LICENSE.txt montecarlo-pi.exe uninstall.exe " ]] || fail "installed: $listing"
[[ -f $shortcut ]] || fail "no Start-menu shortcut Монте-Карло"
read_entry
[[ $(value DisplayName) == "Монте-Карло" ]] || fail "DisplayName '$(value DisplayName)'"
[[ $(value Publisher) == "The Monte-Carlo π developers" ]] || fail "Publisher '$(value Publisher)'"
[[ $(value DisplayVersion) == "1.0" ]] || fail "DisplayVersion '$(value DisplayVersion)'"
[[ $(value DisplayIcon) == 'C:\Program Files\Monte-Carlo Pi\montecarlo-pi.exe,0' ]] || fail "DisplayIcon '$(value DisplayIcon)'"
[[ $(value InstallLocation) == 'C:\Program Files\Monte-Carlo Pi' ]] || fail "InstallLocation '$(value InstallLocation)'"
[[ $(value UninstallString) == '"C:\Program Files\Monte-Carlo Pi\uninstall.exe"' ]] ||
    fail "UninstallString '$(value UninstallString)'"
[[ $(value QuietUninstallString) == '"C:\Program Files\Monte-Carlo Pi\uninstall.exe" /S' ]] ||
    fail "QuietUninstallString '$(value QuietUninstallString)'"
size=$(value EstimatedSize)
installed_kb=$(du -sk "$folder" | cut -f1)
((size > 0 && size >= installed_kb / 2 && size <= installed_kb * 2)) || fail "EstimatedSize $size KB for $installed_kb KB"

bash "$here/EndToEnd.sh" "$folder/montecarlo-pi.exe"

# ---- While the program runs ----
# An older version installed, as far as an upgrade can tell: its version in the entry, and a
# licence that setup would write anew.
"$WINE" reg add "$key" /v DisplayVersion /d 0.9 /f /reg:64 >/dev/null
echo "the licence of 0.9" >>"$folder/LICENSE.txt"
start_program
before=$(installed_state "$folder")

status=0
"$WINE" "$installer" /S || status=$?
((status == 2)) || fail "the silent upgrade over the running program ended with status $status, not 2"
[[ $(installed_state "$folder") == "$before" ]] || fail "the silent upgrade over the running program changed it"

# The silent uninstall, in place (the folder after _?= is the rest of the command line, unquoted,
# so it is given in words), and as the entry has it.
status=0
"$WINE" "$folder/uninstall.exe" /S '_?=C:\Program' 'Files\Monte-Carlo' 'Pi' || status=$?
((status == 2)) || fail "the silent uninstall of the running program ended with status $status, not 2"
[[ $(installed_state "$folder") == "$before" ]] || fail "the silent uninstall of the running program changed it"
"$WINE" "$folder/uninstall.exe" /S
poll 60 uninstaller_ended || fail "the silent uninstaller does not end"
[[ $(installed_state "$folder") == "$before" ]] || fail "the silent uninstall of the running program changed it"

# Setup asked: it offers the program's folder, asks to close the program, and asks again on Retry
# while it still runs; once it is closed, Retry upgrades.
"$WINE" "$installer" </dev/null >/dev/null 2>&1 &
setup=$!
page=$(poll 60 window_titled 'Монте-Карло Setup: Installation Folder') || fail "setup shows no folder page"
[[ $(offered_folder 'Монте-Карло Setup: Installation Folder') == 'C:\Program Files\Monte-Carlo Pi' ]] ||
    fail "setup offers '$(offered_folder 'Монте-Карло Setup: Installation Folder')'"
press "$page" Return
box=$(question 'Монте-Карло Setup' updated)
press "$box" Return
box=$(poll 60 new_window_titled 'Монте-Карло Setup' "$box") || fail "Retry while the program runs does not ask again"
[[ $(installed_state "$folder") == "$before" ]] || fail "setup changed the running program"
close_program
press "$box" Return
page=$(poll 60 window_titled 'Монте-Карло Setup: Completed') || fail "setup does not complete after Retry"
read_entry
[[ $(value DisplayVersion) == "1.0" ]] || fail "after the upgrade, DisplayVersion '$(value DisplayVersion)'"
grep -q 'the licence of 0.9' "$folder/LICENSE.txt" && fail "the upgrade left the old licence"
press "$page" Return
status=0
wait "$setup" || status=$?
((status == 0)) || fail "the upgrade ended with status $status"

# The uninstaller asked: Cancel leaves everything; asked again, Retry once the program is closed
# removes it.
start_program
before=$(installed_state "$folder")
"$WINE" "$folder/uninstall.exe"
page=$(poll 60 window_titled 'Монте-Карло Uninstall: Confirmation') || fail "the uninstaller shows no confirmation"
press "$page" Return
box=$(question 'Монте-Карло Uninstall' removed)
press "$box" Escape
poll 60 uninstaller_ended || fail "the uninstaller does not end on Cancel"
[[ $(installed_state "$folder") == "$before" ]] || fail "the uninstaller cancelled changed the program"
"$WINE" "$folder/uninstall.exe"
page=$(poll 60 window_titled 'Монте-Карло Uninstall: Confirmation') || fail "the uninstaller shows no confirmation"
press "$page" Return
box=$(question 'Монте-Карло Uninstall' removed)
close_program
press "$box" Return
page=$(poll 60 window_titled 'Монте-Карло Uninstall: Completed') || fail "the uninstaller does not complete after Retry"
press "$page" Return
poll 60 uninstaller_ended || fail "the uninstaller does not end"
[[ ! -e $folder ]] || fail "the program's folder is left: $(ls "$folder")"
[[ ! -e $shortcut ]] || fail "the shortcut is left"
if "$WINE" reg query "$key" /reg:64 >/dev/null 2>&1; then
    fail "the entry among the installed apps is left"
fi

# ---- Another folder, kept ----
# /D= takes the rest of the command line, unquoted.
custom="$prefix/drive_c/Tools/Monte Carlo"
"$WINE" "$installer" /S '/D=C:\Tools\Monte' 'Carlo'
listing=$(cd "$custom" && ls | sort | tr '\n' ' ')
[[ $listing == "LICENSE.txt montecarlo-pi.exe uninstall.exe " ]] || fail "installed into C:\\Tools\\Monte Carlo: $listing"
read_entry
[[ $(value InstallLocation) == 'C:\Tools\Monte Carlo' ]] || fail "InstallLocation '$(value InstallLocation)'"
"$WINE" reg add "$key" /v DisplayVersion /d 0.9 /f /reg:64 >/dev/null
"$WINE" "$installer" </dev/null >/dev/null 2>&1 &
setup=$!
page=$(poll 60 window_titled 'Монте-Карло Setup: Installation Folder') || fail "setup shows no folder page"
[[ $(offered_folder 'Монте-Карло Setup: Installation Folder') == 'C:\Tools\Monte Carlo' ]] ||
    fail "setup offers '$(offered_folder 'Монте-Карло Setup: Installation Folder')', not the program's folder"
press "$page" Return
page=$(poll 60 window_titled 'Монте-Карло Setup: Completed') || fail "setup does not complete"
press "$page" Return
status=0
wait "$setup" || status=$?
((status == 0)) || fail "the upgrade ended with status $status"
read_entry
[[ $(value DisplayVersion) == "1.0" ]] || fail "after the upgrade, DisplayVersion '$(value DisplayVersion)'"
[[ ! -e $folder ]] || fail "the upgrade installed into Program Files"
"$WINE" reg add "$key" /v DisplayVersion /d 0.9 /f /reg:64 >/dev/null
echo "the licence of 0.9" >>"$custom/LICENSE.txt"
"$WINE" "$installer" /S
grep -q 'the licence of 0.9' "$custom/LICENSE.txt" && fail "the silent upgrade did not upgrade C:\\Tools\\Monte Carlo"
[[ ! -e $folder ]] || fail "the silent upgrade installed into Program Files"
read_entry
[[ $(value DisplayVersion) == "1.0" ]] || fail "after the silent upgrade, DisplayVersion '$(value DisplayVersion)'"
for name in InstallLocation DisplayIcon UninstallString; do
    [[ $(value "$name") == *'C:\Tools\Monte Carlo'* ]] || fail "after the upgrades, $name '$(value "$name")'"
done

# ---- Moved to a third folder ----
# Not while it runs: nothing changes, and the new folder is not made.
other="$prefix/drive_c/Other"
start_program "$custom"
before=$(installed_state "$custom")
status=0
"$WINE" "$installer" /S '/D=C:\Other' || status=$?
((status == 2)) || fail "the silent move of the running program ended with status $status, not 2"
[[ $(installed_state "$custom") == "$before" ]] || fail "the silent move of the running program changed it"
[[ ! -e $other ]] || fail "the silent move of the running program made C:\Other"
close_program
# Once it is closed, the program is in the new folder alone, and the entry lists it there.
"$WINE" "$installer" /S '/D=C:\Other'
listing=$(cd "$other" && ls | sort | tr '\n' ' ')
[[ $listing == "LICENSE.txt montecarlo-pi.exe uninstall.exe " ]] || fail "moved into C:\Other: $listing"
[[ ! -e $custom ]] || fail "the former folder is left: $(ls "$custom")"
read_entry
for name in InstallLocation DisplayIcon UninstallString QuietUninstallString; do
    [[ $(value "$name") == *'C:\Other'* && $(value "$name") != *'C:\Tools'* ]] ||
        fail "after the move, $name '$(value "$name")'"
done

# The uninstaller copies itself to the temporary folder and goes on from there.
"$WINE" "$other/uninstall.exe" /S
poll 60 uninstaller_ended || fail "the silent uninstaller does not end"
[[ ! -e $other ]] || fail "the program's folder is left: $(ls "$other")"
[[ ! -e $shortcut ]] || fail "the shortcut is left"
if "$WINE" reg query "$key" /reg:64 >/dev/null 2>&1; then
    fail "the entry among the installed apps is left"
fi
# C:\Tools, which setup made for the folder chosen inside it, stays: the uninstaller removes the
# program's own folder alone.
rmdir "$prefix/drive_c/Tools" || fail "C:\\Tools holds more than the program's folder: $(ls "$prefix/drive_c/Tools")"
files >"$prefix/../installer-files-after"
diff "$prefix/../installer-files-before" "$prefix/../installer-files-after" || fail "files left or taken away"
echo "installer: installed, listed, run; kept while the program ran, silently (status 2) and asked (Retry, Cancel);" \
    "upgraded and uninstalled once it was closed; upgraded in another folder and moved to a third; nothing left"
