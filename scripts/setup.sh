#!/usr/bin/env bash
# Installs what building, running and testing need, where it is missing, then configures and
# builds everything into build/. With the argument "program", only what the program needs is
# installed and only the program is built: no tests, no benchmarks. CC and CXX choose other
# compilers (CC=clang-14 CXX=clang++-14), which are installed too and build into a folder of their
# own (build-clang-14/). Debian 12 or later (scripts/test-debian.sh tries the later ones); run as
# root or with sudo at hand.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-folder.sh

compiler=()
case $(basename "${CXX:-}") in
    clang++*) compiler=("clang${CXX##*clang++}") ;; # clang++-14 comes with clang-14
    g++?*) compiler=("$(basename "$CXX")") ;;
esac

if [[ ${1:-} == program ]]; then
    bash scripts/packages.sh program "${compiler[@]}"
    cmake -S . -B "$build_folder" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
    cmake --build "$build_folder" --parallel "$(nproc)" --target montecarlo-pi
else
    bash scripts/packages.sh test "${compiler[@]}"
    # The package check packs this build's program, so it is linked as scripts/package.sh links
    # it, with Debian's hardening; the compiler's flags, and the code the tests and benchmarks
    # run, stay the build type's.
    cmake -S . -B "$build_folder" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
        -DCMAKE_EXE_LINKER_FLAGS="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
    cmake --build "$build_folder" --parallel "$(nproc)"
fi
