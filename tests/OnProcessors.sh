#!/usr/bin/env bash
# Runs a program held by taskset to the first N processors this process may run on, with
# MONTECARLO_ALLOWED_CPUS=N in its environment; skipped (status 77) where taskset is missing or the
# process may run on fewer than N processors.
#   OnProcessors.sh N program [arguments...]
set -euo pipefail
count=$1
shift
if ! command -v taskset >/dev/null; then
    echo "SKIP: no taskset here (Debian's util-linux)"
    exit 77
fi
# The processors allowed, as ranges: "0-3,8,10-11".
allowed=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
cpus=()
IFS=, read -ra ranges <<<"$allowed"
for range in "${ranges[@]}"; do
    for ((cpu = ${range%-*}; cpu <= ${range#*-} && ${#cpus[@]} < count; ++cpu)); do
        cpus+=("$cpu")
    done
done
if ((${#cpus[@]} < count)); then
    echo "SKIP: $count processors asked for, and this process may run on ${allowed:-none listed} alone"
    exit 77
fi
list=$(IFS=,; echo "${cpus[*]}")
echo "held to processors $list"
MONTECARLO_ALLOWED_CPUS=$count exec taskset -c "$list" "$@"
