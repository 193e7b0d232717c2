#!/usr/bin/env bash
# Builds the project and runs every test: the dev preset (tests, benchmarks,
# every header compiled on its own, warnings as errors) in build/ (or
# $BUILD_DIR); PRESET=dev-clang builds it with clang++ in build-clang/.
set -euo pipefail
cd "$(dirname "$0")"
preset=${PRESET:-dev}
case $preset in
    dev) build=${BUILD_DIR:-build} ;;
    dev-clang) build=${BUILD_DIR:-build-clang} ;;
    *) echo "run-tests.sh: PRESET is dev or dev-clang, not $preset" >&2; exit 2 ;;
esac
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cmake --preset "$preset" -B "$build" >/dev/null
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300
