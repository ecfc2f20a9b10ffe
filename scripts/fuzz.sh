#!/usr/bin/env bash
# Builds the fuzz targets of the text <-> number conversions with clang's libFuzzer, under
# AddressSanitizer and UndefinedBehaviorSanitizer, into build-fuzz/, and runs each for
# FUZZ_SECONDS (60 unless set) from its committed corpus in tests/fuzz/corpus/. A finding, the
# input that shows it, is saved in build-fuzz/findings/ and fails the run; inputs that reach new
# code gather in build-fuzz/corpus/ for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh test clang-14 libclang-rt-14-dev
seconds=${FUZZ_SECONDS:-60}

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DMONTECARLO_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build build-fuzz --parallel "$(nproc)" --target fuzz_strtoint fuzz_floattostr

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build-fuzz/findings
run() {
    local name=$1
    shift
    mkdir -p "build-fuzz/corpus/$name"
    echo "== fuzz_$name for $seconds s"
    "build-fuzz/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="build-fuzz/findings/$name-" "$@" "build-fuzz/corpus/$name" "tests/fuzz/corpus/$name"
}
# A text of a few hundred characters exercises every rule; a double and a separator take 9 bytes.
run strtoint -max_len=512 -dict=tests/fuzz/strtoint.dict
run floattostr -max_len=9
