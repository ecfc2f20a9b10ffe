#!/usr/bin/env bash
# The program started where no thread can be: Qt would wait for a thread of its own for ever, with
# no window; the program says so in one line and ends with status 1, within seconds.
# Usage (on a display, see OnXvfb.sh): StartWithoutThreads.sh path/to/montecarlo-pi
set -uo pipefail

program=$1
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT

# With a stack limit of 2 GiB every new thread asks for 2 GiB of address space, more than the limit
# of 1.5 GiB leaves, while the program itself, a few hundred MB with Qt, loads as ever.
output=$( (ulimit -s 2097152 && ulimit -v 1572864 && XDG_RUNTIME_DIR=$runtime exec timeout 30 "$program") 2>&1)
status=$?
expected="montecarlo-pi: cannot start: the system lets it start no thread (Resource temporarily unavailable); it may be short of memory or of threads"
if [[ $status -ne 1 || $output != "$expected" ]]; then
    echo "FAIL: status $status (124: still waiting after 30 s), output:"
    echo "$output"
    exit 1
fi
echo "status 1: $output"
