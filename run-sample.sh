#!/usr/bin/env bash
# The main job on a sample: builds, makes a sample distribution, installs it
# into a scratch drive C: with its answers piped in (the installer's output
# shown) and opens dravelin's viewer on the installed product.
#
#   ./run-sample.sh [DISTRIBUTION]        design (default), all-frame, all-euro,
#                                         all-both, qv-frame, qv-euro, qv-both
#   ./run-sample.sh lister [detail|design] [dravelin arguments...]
#                                         dravelin alone on a sample run directory
#
# The scratch folder is /tmp/quorvel-sample-<name> (or $SAMPLE_DIR). It is
# made anew on each run; a folder the script did not make is refused.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
build=${BUILD_DIR:-build}
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
marker=.made-by-run-sample

# The usage lines of the comment above; usage 0 for --help.
usage() {
    if [ "${1:-2}" -eq 0 ]; then
        sed -n '6,9s/^# \{0,1\}//p' "$0"
    else
        sed -n '6,9s/^# \{0,1\}//p' "$0" >&2
    fi
    exit "${1:-2}"
}

# Makes the scratch folder anew: wipes it only when this script made it.
fresh_folder() {
    local dir=$1
    if [ -e "$dir" ]; then
        if [ ! -f "$dir/$marker" ] && [ -n "$(ls -A "$dir" 2>/dev/null || echo x)" ]; then
            echo "run-sample.sh: refusing to wipe: $dir: not made by run-sample.sh" >&2
            exit 1
        fi
        rm -rf "$dir"
    fi
    mkdir -p "$dir"
    : >"$dir/$marker"
}

# The keys of a first installation and the product's directory on C:.
keys_and_directory() {
    case $1 in
        design) keys='1 1Y0   '; product=DESIGN ;;
        all-frame) keys='Y1 1Y0    '; product=FRAME ;;
        all-euro) keys='Y1 1Y0    '; product=EURO ;;
        qv-frame) keys='Y1 1Y0    '; product=QVFRAME ;;
        qv-euro) keys='Y1 1Y0    '; product=QVEURO ;;
        all-both | qv-both) keys=$'Y1 1KITCHEN\rY0    '; product=KITCHEN ;;
        *) echo "run-sample.sh: unknown distribution: $1" >&2; usage ;;
    esac
}

# A build folder that is configured already (by ./run-tests.sh, for one) is
# taken as it is; a new one gets the dev preset's settings without warnings
# as errors.
build_targets() {
    [ -f "$build/CMakeCache.txt" ] ||
        cmake --preset dev -B "$build" -DWARNINGS_AS_ERRORS=OFF >/dev/null
    cmake --build "$build" -j"$jobs" --target "$@" >/dev/null
}

run_lister() {
    local edition=${1:-detail}
    [ $# -gt 0 ] && shift
    case $edition in detail | design) ;; *) usage ;; esac
    build_targets dravelin make_sample_rundir
    local sample=${SAMPLE_DIR:-${TMPDIR:-/tmp}/quorvel-sample-$edition}
    fresh_folder "$sample"
    "$root/$build/samples/make_sample_rundir" "$sample" "$edition"
    cd "$sample"
    echo "Sample run directory: $sample (mapped as drive C:)"
    DOS_DRIVE_C="$sample" exec "$root/$build/apps/dravelin" "$@"
}

run_installation() {
    local name=${1:-design}
    [ $# -gt 1 ] && usage
    keys_and_directory "$name"
    build_targets dravelin quorvel_install make_sample_distribution
    local sample=${SAMPLE_DIR:-${TMPDIR:-/tmp}/quorvel-sample-$name}
    fresh_folder "$sample"
    local drive_a
    drive_a=$("$root/$build/samples/make_sample_distribution" "$sample/dist" "$name" |
        sed -n 's/^[^:]*: DOS_DRIVE_A=//p')
    mkdir -p "$sample/c"
    cd "$sample/c"
    echo "Sample distribution $name: DOS_DRIVE_A=$drive_a"
    echo "Installing into $sample/c (drive C:) with the keys piped in..."
    export DOS_DRIVE_C="$sample/c" DOS_DRIVE_A="$drive_a"
    unset COMSPEC  # the installer runs the disks' batch programs itself
    local status=0
    printf '%s' "$keys" | "$root/$build/apps/quorvel-install" || status=$?
    echo
    if [ "$status" -ne 0 ] || [ ! -d "$product" ]; then
        echo "run-sample.sh: the installation ended with status $status" >&2
        exit 1
    fi
    echo "Installed into C:\\$product; opening dravelin on it (Esc closes the viewer)"
    cd "$product"
    exec "$root/$build/apps/dravelin"
}

case ${1:-design} in
    -h | --help) usage 0 ;;
    lister) shift; run_lister "$@" ;;
    *) run_installation "$@" ;;
esac
