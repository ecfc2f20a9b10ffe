#!/usr/bin/env bash
# Builds the program alone and starts its window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh program
exec build/ui/montecarlo-pi
