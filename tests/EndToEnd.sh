#!/usr/bin/env bash
# The built program on a private X display, driven as a user would: it starts with the button
# focused, Space runs 100 points on a side of 5, and then the window must show the reference
# circle with red points only in the point square, and the π field a multiple of 0.04 between 0
# and 4 that matches the in-circle count. Usage: EndToEnd.sh path/to/montecarlo-pi
set -euo pipefail

program=$1
if ! command -v Xvfb >/dev/null; then
    echo "SKIP: no Xvfb to give the window a display (scripts/setup.sh installs it)"
    exit 77
fi
for tool in xdotool import convert xclip; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
    [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# Xvfb picks a free display itself and writes its number once it takes clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
[[ -s $work/display ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(cat "$work/display")

QT_QPA_PLATFORM=xcb "$program" 2>"$work/program.log" &
program_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Монте-Карло$' | head -n 1) ||
    fail "no window: $(cat "$work/program.log")"
[[ $(xdotool getwindowname "$window") == "Монте-Карло" ]] || fail "caption '$(xdotool getwindowname "$window")'"

# There is no window manager to give the window the input focus, so it is given directly.
xdotool windowfocus --sync "$window"
sleep 0.5
xdotool key space

# Copies a field's text: Shift+Tab from the button selects the whole text of the field before it.
copy_field_before() {
    xdotool key shift+Tab ctrl+c
    for _ in $(seq 50); do
        text=$(xclip -o -selection clipboard 2>/dev/null || true)
        [[ -n $text && $text != "$1" ]] && break
        sleep 0.1
    done
    echo "$text"
}
estimate=$(copy_field_before "")
in_circle=$(copy_field_before "$estimate")
echo "in circle: '$in_circle', estimate: '$estimate'"
[[ $in_circle =~ ^[0-9]+$ ]] && ((in_circle <= 100)) || fail "in-circle count '$in_circle'"
# The estimate is 4 × count ÷ 100, a multiple of 0.04 between 0 and 4, written without trailing
# zeros; the decimal separator is the locale's.
expected=$(awk -v count="$in_circle" 'BEGIN { printf "%g", 4 * count / 100 }')
[[ ${estimate/,/.} == "$expected" ]] || fail "estimate '$estimate' for $in_circle points inside: expected $expected"

# The picture, in window pixels: the drawing area is at (24, 16), the point square at
# (24 + 50, 16 + 0) and 201 pixels a side; the circle is inscribed in its first 200 × 200.
check_picture() {
    import -window "$window" "$work/shot.png"
    convert "$work/shot.png" -crop 320x220+24+16 +repage -depth 8 txt:- | awk '
        /^#/ { next }
        {
            split($1, xy, /[,:]/); x = xy[1]; y = xy[2]; colour = $3
            if (colour == "#FF0000") {
                red++
                if (x < 50 || x > 250 || y < 0 || y > 200) outside++
            } else if (colour == "#000000") {
                dx = x + 0.5 - 150; dy = y + 0.5 - 100; d = sqrt(dx * dx + dy * dy)
                if (d > 98.5 && d < 101.5) circle++; else stray++
            }
        }
        END {
            printf "red %d (outside the square %d), circle %d, other black %d\n", red, outside, circle, stray
            exit !(red > 0 && red <= 100 && outside == 0 && circle >= 400 && stray == 0)
        }'
}
check_picture || fail "picture"
cp "$work/shot.png" "$work/before.png"

# Unmapped and mapped again, the window is repainted from nothing: the picture must come back.
xdotool windowunmap --sync "$window"
xdotool windowmap --sync "$window"
sleep 0.5
check_picture || fail "picture after the window was unmapped and mapped again"
# Only the drawing area: the focused field's caret blinks.
convert "$work/before.png" -crop 320x220+24+16 +repage "$work/before-picture.png"
convert "$work/shot.png" -crop 320x220+24+16 +repage "$work/after-picture.png"
[[ $(compare -metric AE "$work/before-picture.png" "$work/after-picture.png" null: 2>&1) == 0 ]] ||
    fail "the picture changed when the window was mapped again"
echo "PASS"
