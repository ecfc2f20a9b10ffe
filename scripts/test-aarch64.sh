#!/usr/bin/env bash
# Cross-builds everything for 64-bit ARM Linux (aarch64) into build-aarch64/ and runs the tests
# under user-mode QEMU. On Debian 12 for amd64 it installs what it needs where it is missing: the
# cross compiler, QEMU, and the arm64 packages of the libraries, beside the machine's own (dpkg's
# multiarch; nothing is removed). Under emulation the random comparisons run a tenth of their
# cases and every constructed case runs in full. Run only natively (scripts/test.sh): the
# end-to-end tests, which drive the program on X11 and Wayland displays; the check of the Debian
# package for this machine; and the start-up and desktop tests, which start processes of their own
# (the program, xdotool), something user-mode QEMU refuses (QProcess's fork fails there with EINVAL).
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=""
[[ $(id -u) -ne 0 ]] && sudo=sudo
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $sudo dpkg --add-architecture arm64
fi
bash scripts/packages.sh aarch64

cmake -S . -B build-aarch64 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
cmake --build build-aarch64 --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen MONTECARLO_RANDOM_SCALE=10
ctest --test-dir build-aarch64 --output-on-failure --timeout 600 --parallel "$(nproc)" --exclude-regex '^(end_to_end.*|desktop_tests.*|start_without_threads|package_contents|Start[./].*)$' "$@"
