#!/usr/bin/env bash
# Builds everything and measures the run: points per second of the straightforward reference,
# of the generator's draws alone and of the whole run, on one thread and on all, side by side in
# one binary. Medians of several repetitions, the repetitions of all benchmarks interleaved at
# random so that a disturbance falls on all alike; extra arguments go to the benchmark (e.g.
# --benchmark_repetitions=10). The machine should be otherwise idle: a compilation next door
# moves the figures, and spread runs most.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-folder.sh
bash scripts/setup.sh
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} # the window without a display
exec "$build_folder"/bench/montecarlo_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true "$@"
