#!/usr/bin/env bash
# Runs a command on a private X display of 1280 × 800 pixels, on Qt's X11 platform, bare or with a
# window manager started first:
#   OnXvfb.sh [--window-manager openbox] command [arguments...]
# With a window manager, DESKTOP_WINDOW_MANAGER names it to the command.
set -euo pipefail

window_manager=""
if [[ ${1:-} == --window-manager ]]; then
    window_manager=$2
    shift 2
fi
if ! command -v Xvfb >/dev/null; then
    echo "SKIP: no Xvfb to give the command a display (scripts/setup.sh installs it)"
    exit 77
fi
for tool in ${window_manager} xprop; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

# Xvfb picks a free display itself and writes its number once it takes clients. A server that
# starts while another starts or ends may take a display whose sockets the other then takes or
# removes, and take no client: these scripts start and end theirs one at a time, under a lock.
lock=${TMPDIR:-/tmp}/montecarlo-xvfb.lock
work=$(mktemp -d)
xvfb_pid=""
manager_pid=""
cleanup() {
    [[ -n $manager_pid ]] && kill "$manager_pid" 2>/dev/null || true
    if [[ -n $xvfb_pid ]]; then
        exec 4>"$lock"
        flock 4
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        exec 4>&-
    fi
    rm -rf "$work"
}
trap cleanup EXIT

exec 4>"$lock"
flock 4
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 4>&- 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
exec 4>&-
[[ -s $work/display ]] || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }
export DISPLAY=:$(cat "$work/display")

if [[ -n $window_manager ]]; then
    "$window_manager" >"$work/manager.log" 2>&1 &
    manager_pid=$!
    # A window manager that follows the desktop conventions announces itself on the root window.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
        { echo "FAIL: $window_manager did not start: $(cat "$work/manager.log") on :$(cat "$work/display"), Xvfb: $(cat "$work/xvfb.log") $(kill -0 $xvfb_pid && echo running)"; exit 1; }
    export DESKTOP_WINDOW_MANAGER=$window_manager
fi

QT_QPA_PLATFORM=xcb "$@"
