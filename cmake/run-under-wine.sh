#!/bin/sh
# Runs a cross-built Windows program under Wine's 64-bit loader, for CTest and for GoogleTest's
# listing of the tests at build time. Rarely, Wine ends a program it was starting, before any of
# it has run: status non-zero and nothing printed. A test program always prints before its tests
# run, so only such a start is made again, at most twice; any other failure is the program's own.
for attempt in 1 2 3; do
    out=$(mktemp) && err=$(mktemp) || exit 1
    /usr/lib/wine/wine64 "$@" >"$out" 2>"$err"
    status=$?
    if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$attempt" -eq 3 ]; then
        cat "$out"
        cat "$err" >&2
        rm -f "$out" "$err"
        exit "$status"
    fi
    rm -f "$out" "$err"
    echo "run-under-wine.sh: Wine ended $1 with status $status before it printed anything; starting it again" >&2
done
