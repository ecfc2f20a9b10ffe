#!/usr/bin/env bash
# Installs what building, running and testing need, where it is missing, then configures and
# builds everything into build/. Debian 12; run as root or with sudo at hand.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake g++ make locales                      # locales: the sources of the test locale
    qt6-base-dev qt6-base-dev-tools libgl-dev  # Qt 6 Widgets and its build tools
    libgtest-dev libgmock-dev libbenchmark-dev # tests and benchmarks
    fonts-wine fonts-dejavu-core               # Tahoma (metric-compatible) and a sans fallback
    xvfb xdotool imagemagick x11-utils xclip   # the window tests: a display, keys, screenshots, clipboard
)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
    sudo=""
    [[ $(id -u) -ne 0 ]] && sudo=sudo
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)"
