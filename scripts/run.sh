#!/usr/bin/env bash
# Builds the program alone and starts its window.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-folder.sh
bash scripts/setup.sh program
exec "$build_folder"/ui/montecarlo-pi
