#!/usr/bin/env bash
# Builds the program and starts its window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display: start one (for example 'Xvfb :99 & export DISPLAY=:99') and run this again." >&2
    exit 1
fi
exec build/ui/montecarlo-pi
