#!/usr/bin/env bash
# Builds everything and runs every test: unit, widget (offscreen) and end-to-end (under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-folder.sh
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_folder" --output-on-failure --timeout 600 "$@"
