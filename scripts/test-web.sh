#!/usr/bin/env bash
# Builds the browser version with its tests (scripts/build-web.sh --tests) and runs them: the unit,
# differential and golden tests of the run and its library under Node, and the window's
# behaviour, the site's own tests, the window on every screen and what a screen reader meets in
# Debian's Chromium, Firefox ESR and WebKitGTK, driven by the npm packages playwright-core,
# puppeteer-core and selenium-webdriver (never a browser of their own), with axe-core, which it
# installs into tests/web/node_modules. The tests run side by side, each browser
# on a display of its own; then each browser's count of tests run and every test it skipped, with
# the reason. Extra arguments go to ctest (e.g. -R browser_).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-web.sh --tests >/dev/null
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
rm -f build-web/browser-results/*.tap
status=0
ctest --test-dir build-web --output-on-failure --timeout 1200 --parallel "$(nproc)" "$@" || status=$?

echo "browsers: $(dpkg-query -W -f='${Package} ${Version}  ' chromium firefox-esr libwebkit2gtk-4.1-0)"
for results in build-web/browser-results/*.tap; do
    [[ -e $results ]] || continue
    name=$(basename "$results" .tap)
    awk -v tests="${name%-*}" -v browser="${name##*-}" '
        /^ok [0-9]+ - .* # SKIP/ { sub(/^ok [0-9]+ - /, ""); sub(/ # SKIP /, ": "); skipped[++count] = $0 }
        /^# tests / { all = $3 }
        /^# skipped / { skips = $3 }
        END {
            printf "%s tests in %s: %d run, %d skipped\n", tests, browser, all - skips, skips
            for (i = 1; i <= count; ++i)
                print "    skipped: " skipped[i]
        }' "$results"
done
exit "$status"
