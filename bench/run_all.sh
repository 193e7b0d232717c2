#!/usr/bin/env bash
# Runs every benchmark of a build folder: bench/run_all.sh [build folder]
set -u
build=${1:-build-release}
status=0
for program in "$build"/bench/bench_*; do
    [ -x "$program" ] || continue
    echo "== $(basename "$program")"
    "$program" || status=1
done
exit $status
