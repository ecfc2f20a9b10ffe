#!/usr/bin/env bash
# Cross-builds the program and its tests for 64-bit Windows into build-windows/ (MinGW-w64, GCC 12,
# linked statically) and runs them all through CTest under Wine, on a private Xvfb display with
# openbox: the unit, differential and golden tests, the Win32 window tests, the program end to end
# and the installer. On Debian 12 or later it installs what it needs where it is missing. The Wine
# prefix is build-windows/wineprefix, made once and kept; the installer's is made anew every run.
# Extra arguments go to ctest (e.g. -R win32_).
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ${1:-} != --on-display ]]; then
    bash scripts/packages.sh windows
    exec bash tests/qt/OnXvfb.sh --window-manager openbox bash "$0" --on-display "$@"
fi
shift

mkdir -p build-windows
# Wine first, on this display: the build lists the tests by running them under Wine.
source tests/win32/WinePrefix.sh "$PWD/build-windows/wineprefix"
trap 'wineserver -k 2>/dev/null || true' EXIT
cmake -S . -B build-windows -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake \
    -DMONTECARLO_TEST_WITH_MPFR=OFF
cmake --build build-windows --parallel "$(nproc)" --target all windows_installer
ctest --test-dir build-windows --output-on-failure --timeout 600 --parallel "$(nproc)" "$@"
