#!/usr/bin/env bash
# Builds the browser version into build-web/ with Debian's Emscripten: the run and its library
# for WebAssembly, the program, and the static site, in build-web/site/, which any static host
# serves as it is. On Debian 12 or later it installs what it needs where it is missing. Its last
# line is the site's folder. With --tests, the tests are built too (scripts/test-web.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
tests=OFF
[[ ${1:-} == --tests ]] && tests=ON

bash scripts/packages.sh web >&2
# Emscripten's optimiser takes its JavaScript parser from Debian's Node packages.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=$tests -DMONTECARLO_TEST_WITH_MPFR=OFF -DMONTECARLO_BENCHMARKS=$tests >&2
cmake --build build-web --parallel "$(nproc)" >&2
echo "$PWD/build-web/site"
