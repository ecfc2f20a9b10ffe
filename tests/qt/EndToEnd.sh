#!/usr/bin/env bash
# The built program, driven as a user would: it starts with the window activated, by the window
# manager or, without one, by itself, and the button focused; Space runs 100 points on a side of 5,
# and then the window must show the reference circle with red points only in the point square,
# and the π field a multiple of 0.04 between 0 and 4 that matches the in-circle count.
#
# Usage: OnXvfb.sh [--window-manager openbox] EndToEnd.sh path/to/montecarlo-pi [x11|weston|sway]
#   x11     on the X display it is given; keys from xdotool, fields through xclip, pictures from
#           ImageMagick's import.
#   weston  natively on Wayland, under weston's headless backend: the window's client area must be
#           527 × 243 and, pixel for pixel, what the same window shows on X11. Weston's headless
#           backend has no keyboard, so there is no run here.
#   sway    natively on Wayland, under sway's headless mode, which refuses to run as root and so
#           runs as the user nobody: the client area as under weston, the application id, and the
#           run, with keys from wtype, fields through wl-paste and pictures from grim.
# Both Wayland legs first show the window on X11, for the picture to compare with.
set -euo pipefail

program=$1
kind=${2:-x11}
app_id=io.github.montecarlopi.MonteCarloPi

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*"
    exit 1
}

[[ -n ${DISPLAY:-} ]] || fail "no X display: run this through OnXvfb.sh"
export PATH=$PATH:/usr/sbin:/sbin # runuser, which a user's PATH may lack
tools=(xdotool xprop import convert compare xclip)
case $kind in
x11) ;;
weston) tools+=(weston weston-screenshooter) ;;
sway) tools+=(sway swaymsg jq wtype wl-paste grim runuser) ;;
*) fail "unknown display kind '$kind'" ;;
esac
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

work=$(mktemp -d)
pids=()
sway_home=""
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work" ${sway_home:+"$sway_home"}
}
trap cleanup EXIT

# The window on X11.
QT_QPA_PLATFORM=xcb "$program" 2>"$work/program.log" &
x11_program=$!
pids+=($x11_program)
# The program's window is found by its process, whatever the locale, and its caption is the name
# a desktop shows, _NET_WM_NAME, in UTF-8 whatever the locale (read here in a UTF-8 one).
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$x11_program" | head -n 1) ||
    fail "no window: $(cat "$work/program.log")"
caption=$(LC_ALL=C.UTF-8 xprop -id "$window" -notype _NET_WM_NAME)
[[ $caption == '_NET_WM_NAME = "Монте-Карло"' ]] || fail "caption: $caption"
# Nobody gives the window the keyboard: keys go where the X server sends them.
for _ in $(seq 50); do
    [[ $(xdotool getwindowfocus) == "$window" ]] && break
    sleep 0.1
done
[[ $(xdotool getwindowfocus) == "$window" ]] || fail "the window never got the input focus"
sleep 0.5
import -window "$window" "$work/x11-active.png"
[[ $(identify -format '%wx%h' "$work/x11-active.png") == 527x243 ]] ||
    fail "client area on X11: $(identify -format '%wx%h' "$work/x11-active.png")"
if [[ $kind == weston ]]; then
    # Weston's headless seat never focuses the window: its inactive look, with the input focus
    # moved to the root window.
    xdotool windowfocus --sync "$(xwininfo -root | awk '/Window id:/ { print $4 }')"
    sleep 0.5
    import -window "$window" "$work/x11-inactive.png"
fi

# The display's own ways to press keys, read the clipboard and show the window's client area.
case $kind in
x11)
    press() { xdotool key "$@"; }
    paste() { xclip -o -selection clipboard 2>/dev/null || true; }
    client_area() { import -window "$window" "$1"; }
    ;;
sway)
    press() {
        local key
        for key in "$@"; do
            case $key in
            shift+*) wtype -M shift -k "${key#shift+}" -m shift ;;
            ctrl+*) wtype -M ctrl -k "${key#ctrl+}" -m ctrl ;;
            *) wtype -k "$key" ;;
            esac
        done
    }
    paste() { wl-paste --no-newline 2>/dev/null || true; }
    # The window has no border and sits on a black background: trimmed, the screen is the window.
    client_area() { grim "$work/screen.png" && convert "$work/screen.png" -trim +repage "$1"; }
    ;;
esac

# compare -metric AE writes the number of pixels that differ: "0" from ImageMagick 6, "0 (0)" from
# ImageMagick 7 (the count, then the count normalised). differing_pixels LINE: the count alone.
differing_pixels() { awk '{ print $1 }' <<<"$1"; }

# matches_x11_picture SHOWN X11 LEFT TOP: whether the 527 × 243 pixels of SHOWN at (LEFT, TOP), what
# a Wayland compositor shows of the window, are the X11 picture of the client area, exactly.
matches_x11_picture() {
    local result
    result=$(convert "$1" -crop "527x243+$3+$4" +repage png:- | compare -metric AE - "$2" null: 2>&1) || true
    echo "client area at ($3, $4) against X11: $result"
    [[ $(differing_pixels "$result") == 0 ]]
}

case $kind in
weston)
    kill "$x11_program"
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    cat >"$work/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
background-color=0xff000000
panel-position=none
locking=false
animation=none
startup-animation=none
INI
    # --debug lets weston-screenshooter take the screen.
    weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --socket=wayland-e2e \
        --config="$work/weston.ini" --debug --log="$work/weston.log" &
    pids+=($!)
    for _ in $(seq 100); do
        [[ -S $XDG_RUNTIME_DIR/wayland-e2e ]] && break
        sleep 0.1
    done
    [[ -S $XDG_RUNTIME_DIR/wayland-e2e ]] || fail "weston did not start: $(cat "$work/weston.log")"
    WAYLAND_DISPLAY=wayland-e2e QT_QPA_PLATFORM=wayland "$program" 2>"$work/program.log" &
    pids+=($!)
    mkdir "$work/screens"
    # Weston draws the window with Qt's title bar and frame around the client area; the client
    # area has the look of an inactive window, since no keyboard ever focuses it.
    for attempt in $(seq 20); do
        sleep 0.5
        (cd "$work/screens" && rm -f ./*.png && WAYLAND_DISPLAY=wayland-e2e weston-screenshooter) ||
            fail "no screenshot: $(tail -n 5 "$work/weston.log")"
        convert "$work/screens"/*.png -trim +repage "$work/window.png"
        # Qt's frame is as wide on the left, the right and the bottom, with the title bar on top:
        # around a client area of exactly 527 × 243, that area lies at (left, top) below. In a
        # larger one the X11 picture would not lie there.
        read -r width height < <(identify -format '%w %h\n' "$work/window.png")
        left=$(((width - 527) / 2))
        top=$((height - 243 - left))
        echo "frame ${width}x$height"
        ((width == 527 + 2 * left && top >= left)) &&
            matches_x11_picture "$work/window.png" "$work/x11-inactive.png" "$left" "$top" && break
        ((attempt < 20)) || fail "the window under weston is not the one on X11: $(cat "$work/program.log")"
    done
    echo "PASS"
    exit 0
    ;;
sway)
    kill "$x11_program"
    # Sway runs as nobody in a runtime directory of its own, outside the test's private one; the
    # program, as the test's user, connects to it there.
    sway_home=$(mktemp -d)
    cat >"$sway_home/config" <<CONFIG
output HEADLESS-1 resolution 1024x768 position 0 0 bg #000000 solid_color
default_border none
default_floating_border none
for_window [app_id="$app_id"] floating enable
CONFIG
    as_user=()
    if [[ $(id -u) -eq 0 ]]; then
        id nobody >/dev/null 2>&1 || skip "no user 'nobody' to run sway as"
        chown -R nobody "$sway_home"
        as_user=(runuser -u nobody --)
    fi
    "${as_user[@]}" env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$sway_home" WLR_BACKENDS=headless \
        WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
        sway --config "$sway_home/config" >"$work/sway.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        socket=$(find "$sway_home" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' | head -n 1)
        SWAYSOCK=$(find "$sway_home" -maxdepth 1 -type s -name 'sway-ipc.*' | head -n 1)
        [[ -n $socket && -n $SWAYSOCK ]] && break
        sleep 0.1
    done
    [[ -n $socket && -n $SWAYSOCK ]] || fail "sway did not start: $(tail -n 5 "$work/sway.log")"
    export XDG_RUNTIME_DIR=$sway_home WAYLAND_DISPLAY=$socket SWAYSOCK
    unset DISPLAY
    # A headless seat has a keyboard only while some wtype holds one, and keys sent before the
    # window has bound that keyboard are lost: one wtype holds a keyboard for the whole test, as a
    # user's keyboard stays plugged in, and each press adds its keys through another.
    wtype -s 600000 &
    pids+=($!)
    QT_QPA_PLATFORM=wayland "$program" 2>"$work/program.log" &
    pids+=($!)
    size=""
    for _ in $(seq 100); do
        size=$(swaymsg -t get_tree | jq -r --arg id "$app_id" \
            '.. | objects | select(.app_id? == $id) | "\(.window_rect.width)x\(.window_rect.height)"')
        [[ -n $size ]] && break
        sleep 0.1
    done
    [[ -n $size ]] || fail "no window with the application id $app_id: $(cat "$work/program.log")"
    [[ $size == 527x243 ]] || fail "client area under sway: $size"
    sleep 0.5
    # Sway focuses the new window, so it looks as the active window did on X11.
    client_area "$work/window.png"
    [[ $(identify -format '%wx%h' "$work/window.png") == 527x243 ]] &&
        matches_x11_picture "$work/window.png" "$work/x11-active.png" 0 0 ||
        fail "the window under sway is not the one on X11"
    ;;
esac

press space

# Copies a field's text: Shift+Tab from the button selects the whole text of the field before it.
copy_field_before() {
    press shift+Tab ctrl+c
    for _ in $(seq 50); do
        text=$(paste)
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
    client_area "$work/shot.png"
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

if [[ $kind == x11 ]]; then
    cp "$work/shot.png" "$work/before.png"
    # Unmapped and mapped again, the window is repainted from nothing: the picture must come back.
    xdotool windowunmap --sync "$window"
    xdotool windowmap --sync "$window"
    sleep 0.5
    check_picture || fail "picture after the window was unmapped and mapped again"
    # Only the drawing area: the focused field's caret blinks.
    convert "$work/before.png" -crop 320x220+24+16 +repage "$work/before-picture.png"
    convert "$work/shot.png" -crop 320x220+24+16 +repage "$work/after-picture.png"
    difference=$(compare -metric AE "$work/before-picture.png" "$work/after-picture.png" null: 2>&1) || true
    [[ $(differing_pixels "$difference") == 0 ]] ||
        fail "the picture changed when the window was mapped again: $difference pixels differ"
fi
echo "PASS"
