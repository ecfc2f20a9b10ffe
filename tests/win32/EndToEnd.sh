#!/usr/bin/env bash
# The Windows program end to end under Wine, on the X display in DISPLAY (with a window manager),
# driven as a user would with xdotool: it starts, takes Tab, typing and Enter, makes a run whose
# results are read back through the clipboard (Tab into a field selects its text; Wine's fields
# ignore Ctrl+A), shows its picture (screenshots: the classic colours, red points, the circle) and
# the error box for "4.2" (its title and icon), and ends with status 0 when closed. Wine's repaints lag, so everything
# is polled for, never waited for a fixed time.
#   EndToEnd.sh PROGRAM.exe [SCREENSHOT.png]
# WINEPREFIX and the other Wine variables come from the caller (WinePrefix.sh).
set -euo pipefail
program=$1
screenshot=${2:-}
wine=${WINE:-/usr/lib/wine/wine64}
work=$(mktemp -d)
trap 'rm -rf "$work"; [[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null || true' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# poll SECONDS COMMAND...: runs the command until it succeeds, for at most that long.
poll() {
    local limit=$1
    shift
    local end=$((SECONDS + limit))
    until "$@"; do
        ((SECONDS < end)) || return 1
        sleep 0.1
    done
}

window_found() {
    window=$(xdotool search --name '^Монте-Карло$' 2>/dev/null | head -1)
    [[ -n $window ]]
}

# The window's client area, as Wine maps it to its X window (the window manager draws the frame).
grab() {
    import -window "$window" "$work/shot.png" 2>/dev/null
}

# count_colour R G B [X Y W H]: how many pixels of the last grab (or a part of it) have the colour.
count_colour() {
    local crop=()
    [[ $# -gt 3 ]] && crop=(-crop "${6}x${7}+${4}+${5}" +repage)
    convert "$work/shot.png" "${crop[@]}" -format %c histogram:info:- |
        awk -v want="($1,$2,$3)" '{ gsub(/ /, "", $2) } $2 == want { sub(":", "", $1); n = $1 } END { print n + 0 }'
}

clipboard_filled() { [[ $(xclip -o -selection clipboard 2>/dev/null) != none ]]; }

copy_field() {
    # The focused field's text, whole (Tab has selected it), by way of the clipboard.
    printf 'none' | xclip -selection clipboard
    xdotool key ctrl+c
    poll 10 clipboard_filled || return 1
    xclip -o -selection clipboard
}

"$wine" "$program" </dev/null >/dev/null 2>&1 &
pid=$!
poll 60 window_found || fail "no window titled Монте-Карло"
xdotool windowactivate --sync "$window" 2>/dev/null || true
window_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$window" ]]; }
poll 10 window_active || fail "the window is not active"

# The layout: 527 x 243 pixels of client area in the classic button face, white fields.
eval "$(xdotool getwindowgeometry --shell "$window")"
[[ $WIDTH == 527 && $HEIGHT == 243 ]] || fail "client area ${WIDTH}x${HEIGHT}, not 527x243"
blank_picture() {
    grab
    (($(count_colour 212 208 200 24 16 320 220) == 320 * 220))
}
poll 10 blank_picture ||
    fail "the drawing area is not the classic button face (212, 208, 200) before a run"
grab
(($(count_colour 255 255 255 450 34 53 17) > 500)) || fail "Edit1 is not white inside"

# Tab to Edit1 (its text selected), a side of 5 typed over it; Tab, 1000 points; back to the button
# with Shift+Tab and Enter.
xdotool key Tab
xdotool type --delay 50 5
xdotool key Tab
xdotool type --delay 50 1000
xdotool key shift+Tab shift+Tab
xdotool key Return

# The results, once the run has written them: Tab to Edit3 and Edit4, each copied.
xdotool key Tab Tab Tab
count_copied() { [[ $(copy_field) =~ ^[0-9]+$ ]]; }
poll 20 count_copied || fail "no count in Edit3"
in_circle=$(copy_field)
xdotool key Tab
estimate=$(copy_field)
expected=$(awk -v n="$in_circle" 'BEGIN { printf "%.15g", 4 * n / 1000 }')
((in_circle > 600 && in_circle <= 1000)) || fail "count $in_circle of 1000 points"
[[ $estimate == "$expected" ]] || fail "estimate '$estimate', expected '$expected' for count $in_circle"

# The picture: red points in the square right of the left edge, the black circle, and nothing but
# those on the button face.
shown_picture() {
    grab
    red=$(count_colour 255 0 0 24 16 320 220)
    black=$(count_colour 0 0 0 24 16 320 220)
    face=$(count_colour 212 208 200 24 16 320 220)
    ((red > 300 && red <= 1000 && black > 400 && black < 900 && red + black + face == 320 * 220))
}
poll 20 shown_picture || fail "picture: $red red, $black black, $face button face of 320x220"
red_outside=$(count_colour 255 0 0 24 16 50 220)
((red_outside == 0)) || fail "$red_outside red pixels left of the point square"
[[ -n $screenshot ]] && cp "$work/shot.png" "$screenshot"

# "4.2" as the side: the error box, titled with the program's name; OK closes it and the window
# goes on.
xdotool key Tab Tab
xdotool type --delay 50 4.2
xdotool key shift+Tab Return
title=$(basename "$program" .exe)
box_found() {
    box=$(xdotool search --name "^${title}\$" 2>/dev/null | head -1)
    [[ -n $box ]]
}
poll 20 box_found || fail "no error box titled $title"
xdotool windowactivate --sync "$box" 2>/dev/null || true
# Its text is read inside the program by the window tests: Wine's message box copies nothing on
# Ctrl+C. Here: the box, over the window, with the error icon's red.
import -window "$box" "$work/box.png" 2>/dev/null
reddish=$(convert "$work/box.png" -fx '(r > 0.7 && g < 0.35 && b < 0.35) ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:)
((reddish > 50)) || fail "no red error icon in the box ($reddish reddish pixels)"
xdotool key Return
box_gone() { ! box_found; }
poll 10 box_gone || fail "the box stays"

# Closing the window ends the program with status 0.
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key alt+F4
status=0
program_ended() { ! kill -0 "$pid" 2>/dev/null; }
poll 20 program_ended || fail "the program does not end when its window closes"
wait "$pid" || status=$?
pid=
((status == 0)) || fail "exit status $status"
echo "end to end: window, run (count $in_circle, estimate $estimate), picture, error box and exit all as expected"
