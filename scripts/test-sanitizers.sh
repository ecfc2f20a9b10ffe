#!/usr/bin/env bash
# Builds everything into build-sanitizers/ under AddressSanitizer and UndefinedBehaviorSanitizer,
# with leak checking and the C++ library's own checks, and runs every test there. The first
# finding stops the test it is in, and fails the run. Extra arguments go to ctest.
#
# GCC, the compiler of the program's own build: the code checked is the code shipped, the same
# instruction-set copies included.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh test llvm # llvm-symbolizer, so that a finding shows the functions on its stack

flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS"
cmake -S . -B build-sanitizers -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"

# The build runs the test binaries to list their tests, so the options hold from here on.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/LeakSanitizer.supp:print_suppressions=0
cmake --build build-sanitizers --parallel "$(nproc)"

export QT_QPA_PLATFORM=offscreen
# Left out: the package check, as a package of instrumented binaries depends on the sanitizers'
# run-time libraries, which no installed program does; and the start without threads, whose limit
# of address space leaves no room for AddressSanitizer's shadow memory.
ctest --test-dir build-sanitizers --output-on-failure --timeout 1800 --exclude-regex '^(package_contents|start_without_threads)$' "$@"
