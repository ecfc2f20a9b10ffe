#!/usr/bin/env bash
# Builds the browser version with its tests (scripts/build-web.sh --tests) and runs them: the unit,
# differential and golden tests of the run and its library under Node, and the window's
# behaviour and the site's own tests in Debian's Chromium, driven by the npm package
# playwright-core (never a browser of its own), which it installs into tests/web/node_modules.
# Extra arguments go to ctest (e.g. -R browser_).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-web.sh --tests >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
ctest --test-dir build-web --output-on-failure --timeout 1200 "$@"
