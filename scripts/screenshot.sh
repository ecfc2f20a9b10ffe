#!/usr/bin/env bash
# Makes the README's picture of the window after a run: builds the program, shows it on a private
# X display under openbox, runs 2000 points on a side of 5 with the keyboard as a user would, and
# saves the window with its frame as a PNG.
#   bash scripts/screenshot.sh [FILE]     FILE: docs/window.png unless given
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-folder.sh

if [[ ${1:-} != --on-display ]]; then
    bash scripts/setup.sh program
    bash scripts/packages.sh xvfb openbox xdotool imagemagick x11-utils
    exec bash tests/qt/OnXvfb.sh --window-manager openbox bash "$0" --on-display "$(realpath -m "${1:-docs/window.png}")"
fi
output=$2

work=$(mktemp -d)
program_pid=""
cleanup() {
    [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$build_folder"/ui/montecarlo-pi 2>"$work/program.log" &
program_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$program_pid" | head -n 1) ||
    { echo "no window: $(cat "$work/program.log")" >&2; exit 1; }
for _ in $(seq 50); do
    [[ $(xdotool getwindowfocus) == "$window" ]] && break
    sleep 0.1
done

# The button has the focus at start; Tab twice selects the number of points, which the typing
# replaces, and Shift+Tab twice comes back to the button.
xdotool key Tab Tab
xdotool type 2000
xdotool key shift+Tab shift+Tab space

# The run is over once the window shows its red points and two pictures in a row are the same.
# openbox's frame is the client window's parent.
frame=$(xwininfo -tree -id "$window" | awk '/Parent window id:/ { print $4 }')
previous=""
for _ in $(seq 100); do
    sleep 0.2
    import -window "$frame" "$work/shot.png"
    red=$(convert "$work/shot.png" -fill black +opaque '#FF0000' -fill white -opaque '#FF0000' \
        -format '%[fx:int(mean * w * h + 0.5)]' info:)
    current=$(md5sum <"$work/shot.png")
    ((red > 0)) && [[ $current == "$previous" ]] && break
    previous=$current
done
((red > 0)) || { echo "the window shows no run: $(cat "$work/program.log")" >&2; exit 1; }
mkdir -p "$(dirname "$output")"
convert "$work/shot.png" -strip "$output"
echo "$output"
