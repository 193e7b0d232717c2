#!/usr/bin/env bash
# The include rules of docs/architecture.md, checked over the source tree:
#   layering_test.sh SOURCE_ROOT
# Prints each breach as "file: line" and fails when there is any.
set -uo pipefail
root=${1:?usage: layering_test.sh SOURCE_ROOT}
cd "$root" || exit 2
breaches=0

# forbid FOLDERS... -- PATTERN WHY [ALLOWED]: no file under the folders has a
# line matching the extended regular expression PATTERN (unless it also
# matches ALLOWED).
forbid() {
    local folders=() pattern why allowed
    while [ "$1" != "--" ]; do folders+=("$1"); shift; done
    shift
    pattern=$1 why=$2 allowed=${3:-}
    local existing=()
    for f in "${folders[@]}"; do [ -d "$f" ] && existing+=("$f"); done
    [ ${#existing[@]} -eq 0 ] && return
    local hits
    hits=$(grep -rnE --include='*.cpp' --include='*.h' -e "$pattern" "${existing[@]}" || true)
    [ -n "$allowed" ] && hits=$(printf '%s\n' "$hits" | grep -vE -e "$allowed" || true)
    if [ -n "$hits" ]; then
        echo "$why:"
        echo "$hits" | sed 's/^/  /'
        breaches=$((breaches + 1))
    fi
}

posix='#include <(unistd|fcntl|dirent|termios|poll|signal|pthread|strings|langinfo|iconv)\.h>|#include <sys/'
programs=(lister console installer datafile batch common)

forbid "${programs[@]}" -- '#include "platform/(api/platform\.h|core/|linux/)' \
    "the programs' code reaches the platform through platform/clib/ (and the interfaces' types)"
forbid "${programs[@]}" -- '\bg_platform\b' "the programs' code never names g_platform"
forbid "${programs[@]}" -- "$posix" "the programs' code makes no POSIX calls"
forbid common -- '#include "' "common/ includes only the standard library and itself" '#include "common/'
forbid installer -- '#include "(lister|console)/' "the installer links neither the lister nor the console"
forbid installer/services -- '#include "installer/sequence/' "the services never call back into the sequence"
forbid lister console datafile -- '#include "installer/' "the lister never includes the installer"
forbid batch -- '#include "(lister|console|installer)/' "the command processor stands on its own"
forbid platform/api platform/core platform/clib -- '#include "platform/linux/' \
    "only platform/linux/ and apps/ include the Linux backends"
forbid platform/api platform/core platform/clib -- "$posix" "POSIX calls live in platform/linux/ only"
forbid platform/api -- '#include "platform/(core|clib)/' "the interfaces stand alone"
forbid apps -- '#include "platform/linux/' "apps/ start the real platform and nothing more" \
    'platform/linux/real_platform\.h'
forbid apps lister console installer datafile batch common platform -- '#include "tests/' \
    "no program code includes the tests"

if [ "$breaches" -gt 0 ]; then
    echo "$breaches layering rule(s) broken"
    exit 1
fi
echo "layering rules hold"
