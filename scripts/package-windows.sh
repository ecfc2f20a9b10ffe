#!/usr/bin/env bash
# Builds the program for 64-bit Windows into build-windows-package/ and makes, in its
# packaging/windows/, the portable zip (the program and its licence) and the installer (NSIS). On
# Debian 12 it installs what it needs where it is missing. The last line is the installer's path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh windows-package
cmake -S . -B build-windows-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake \
    -DBUILD_TESTING=OFF
cmake --build build-windows-package --parallel "$(nproc)" --target montecarlo-pi windows_zip windows_installer
packages=$PWD/build-windows-package/packaging/windows
echo "portable zip: $(ls "$packages"/montecarlo-pi-*-windows-x64.zip)"
ls "$packages"/montecarlo-pi-*-setup.exe
