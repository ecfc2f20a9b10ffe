#!/usr/bin/env bash
# Installs what building, running and testing need, where it is missing, then configures and
# builds everything into build/. With the argument "program", only what the program needs is
# installed and only the program is built: no tests, no benchmarks. Debian 12; run as root or with
# sudo at hand.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ${1:-} == program ]]; then
    bash scripts/packages.sh program
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
    cmake --build build --parallel "$(nproc)" --target montecarlo-pi
else
    bash scripts/packages.sh test
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
    cmake --build build --parallel "$(nproc)"
fi
