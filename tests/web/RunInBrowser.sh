#!/usr/bin/env bash
# Serves the site in FOLDER on a free port of 127.0.0.1 and runs the Node test file against it in
# Debian's Chromium, through the playwright-core that scripts/test-web.sh installs in
# build-web/node_modules.
#   RunInBrowser.sh FOLDER TESTS.mjs
set -euo pipefail
folder=$1
tests=$2
root=$(cd "$(dirname "$0")/../.." && pwd)


log=$(mktemp)
node "$root/scripts/serve-web.mjs" "$folder" 0 >"$log" &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 100); do
    [[ -s $log ]] && break
    sleep 0.1
done
ADDRESS=$(head -n 1 "$log")
[[ $ADDRESS == http://* ]] || { echo "FAIL: the site was not served: $(cat "$log")"; exit 1; }
export ADDRESS SITE_FOLDER=$folder SERVE_WEB=$root/scripts/serve-web.mjs
node --test --test-reporter=tap "$tests"
