#!/usr/bin/env bash
# Builds the project, makes the sample product run directory and runs
# DRAVELIN in it. ./run-sample.sh [detail|design] [DRAVELIN arguments...]
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
build=${BUILD_DIR:-build}
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
edition=${1:-detail}
[ $# -gt 0 ] && shift
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs" --target DRAVELIN make_sample_rundir >/dev/null
sample=${SAMPLE_DIR:-${TMPDIR:-/tmp}/quorvel-sample-$edition}
rm -rf "$sample"
mkdir -p "$sample"
"$root/$build/samples/make_sample_rundir" "$sample" "$edition"
cd "$sample"
echo "Sample run directory: $sample (mapped as drive C:)"
DOS_DRIVE_C="$sample" "$root/$build/apps/DRAVELIN" "$@"
