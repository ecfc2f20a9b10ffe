#!/usr/bin/env bash
# Builds the browser version (scripts/build-web.sh) and serves its site on
# http://127.0.0.1:8000/ until stopped with Ctrl+C; the address is printed once it serves.
# PORT chooses another port.
set -euo pipefail
cd "$(dirname "$0")/.."
site=$(bash scripts/build-web.sh | tail -n 1)
exec node scripts/serve-web.mjs "$site" "${PORT:-8000}"
