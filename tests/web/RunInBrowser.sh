#!/usr/bin/env bash
# Serves the site in FOLDER on a free port of 127.0.0.1 and runs the Node test file against it in
# one of Debian's browsers, through the npm packages that scripts/test-web.sh installs in
# tests/web/node_modules: chromium headless; firefox and webkit on a private X display with openbox
# (tests/qt/OnXvfb.sh), whose keyboard and clipboard their driver uses. The results, in TAP, go to
# standard output and to RESULTS.
#   RunInBrowser.sh FOLDER TESTS.mjs chromium|firefox|webkit RESULTS
set -euo pipefail
folder=$1
tests=$2
engine=$3
results=$4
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
export ADDRESS SITE_FOLDER=$folder SERVE_WEB=$root/scripts/serve-web.mjs BROWSER=$engine

run=(node --test --test-reporter=tap --test-reporter-destination=stdout --test-reporter=tap
    "--test-reporter-destination=$results" "$tests")
case $engine in
chromium) "${run[@]}" ;;
firefox | webkit) bash "$root/tests/qt/OnXvfb.sh" --window-manager openbox "${run[@]}" ;;
*) echo "FAIL: no such browser: $engine"; exit 1 ;;
esac
