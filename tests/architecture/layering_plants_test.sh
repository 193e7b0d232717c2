#!/usr/bin/env bash
# The layering check tested on a scratch copy of the source tree: the copy as
# it is passes; each planted breach, one at a time, makes the check fail and
# name the planted file and line (and no other); each planted include that
# the rules allow leaves it passing.
#   layering_plants_test.sh SOURCE_ROOT
set -uo pipefail
root=$(cd "${1:?usage: layering_plants_test.sh SOURCE_ROOT}" && pwd) || exit 2
check=$root/tests/architecture/layering_test.sh
scratch=$(mktemp -d "${TMPDIR:-/tmp}/layering_plants.XXXXXX") || exit 2
trap 'rm -rf "$scratch"' EXIT
copy=$scratch/tree
mkdir "$copy"
# The sources without version control and build directories.
tar -C "$root" --exclude-vcs --exclude-tag-all=CMakeCache.txt -cf - . | tar -C "$copy" -xf - ||
    exit 2
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Plants: MODE | FILE | TEXT. "new": FILE made with the one line TEXT (the
# breach is at line 1); "append": TEXT added as FILE's last line (the breach
# is there); "edit": the sed expression TEXT applied to FILE (the breach is
# anywhere in FILE). The planted file is put back afterwards.
breaches='
append | apps/dravelin_main.cpp | #include <unistd.h>
append | apps/install_main.cpp | #include <stdio.h>
append | apps/dravelin_main.cpp | #include "console/input.h"
append | apps/install_main.cpp | #include "lister/lister_main.h"
append | apps/command_main.cpp | #include "platform/linux/host_drives.h"
append | apps/command_main.cpp | extern char** environ;
new | apps/planted.cpp | #include "platform/clib/con_io.h"
new | lister/planted.cpp | #include <glob.h>
new | lister/planted.cpp | #include <immintrin.h>
new | lister/planted.cpp | #include "installer/services/probes.h"
new | lister/planted.cpp | #include "platform/api/platform.h"
new | lister/planted.cpp | #include "platform/core/cp437.h"
new | lister/planted.cpp | int planted() { return g_platform != nullptr; }
new | datafile/planted.cpp | #include "lister/lister_main.h"
new | console/planted.cpp | #include "lister/lister_main.h"
new | console/planted.cpp | #include "datafile/name_reader.h"
new | installer/sequence/planted.cpp | #include "console/input.h"
new | installer/services/planted.cpp | #include "installer/sequence/startup.h"
new | installer/services/planted.cpp | #include "lister/lister_main.h"
new | batch/planted.cpp | #include "installer/services/probes.h"
new | batch/planted.cpp | #include <string.h>
new | batch/planted.cpp | extern char** environ;
new | common/planted.cpp | #include "platform/clib/con_io.h"
new | common/planted.h |   #  include   <sys/types.h>
new | platform/api/planted.cpp | #include "platform/core/cp437.h"
new | platform/api/planted.cpp | #include "platform/clib/con_io.h"
new | platform/clib/planted.cpp | #include "platform/linux/host_drives.h"
new | platform/clib/planted.cpp | #include <pwd.h>
new | platform/core/planted.cpp | #include "platform/clib/con_io.h"
new | platform/core/planted.cpp | #include <unistd.h>
new | platform/linux/planted.cpp | #include "tests/support/fake_host.h"
new | platform/linux/planted.cpp | #include "lister/lister_main.h"
new | platform/linux/planted.cpp | #include <gtest/gtest.h>
new | tests/support/planted.cpp | #include "tests/support/gtest/platform_test.h"
new | tests/support/planted.cpp | #include <gtest/gtest.h>
new | tests/support/planted.cpp | #include "lister/lister_main.h"
new | tests/support/gtest/planted.cpp | #include "installer/services/probes.h"
new | tests/common/planted_test.cpp | #include "apps/standard_options.h"
new | tests/common/planted_test.cpp | #include "bench/bench_support.h"
new | bench/planted.cpp | #include "tests/support/gtest/platform_test.h"
new | bench/planted.cpp | #include <gmock/gmock.h>
new | fuzz/planted.cpp | #include "apps/standard_options.h"
new | samples/planted.cpp | #include <unistd.h>
new | samples/planted.cpp | #include "platform/linux/host_drives.h"
new | batch/planted.cpp | #include "batch_run.h"
new | lister/planted.cpp | #include "nowhere/thing.h"
new | tools/planted.cpp | int planted();
new | lister/planted.hpp | #include <spawn.h>
append | apps/CMakeLists.txt | target_link_libraries(dravelin PRIVATE test_support)
append | lister/CMakeLists.txt | target_link_libraries(lister PRIVATE test_support_gtest)
edit | docs/architecture.md | s/^| `common\/` | `common\/` |/| `common\/` | `common\/`, `platform\/clib\/` |/
edit | docs/architecture.md | /<!-- layering rules: begin -->/d
'
# Includes the rules allow: the check still passes.
allowed='
append | apps/dravelin_main.cpp | #include <cstdio>
append | apps/install_main.cpp | #include "platform/clib/con_io.h"
new | lister/planted_types.cpp | #include "platform/api/dos_api.h"
new | lister/planted_viewer.cpp | #include "console/viewer.h"
new | console/planted.cpp | #include <immintrin.h>
new | installer/services/planted.cpp | #include "batch/batch_run.h"
new | platform/api/planted.h | #include "common/sizes.h"
new | platform/linux/planted.cpp | #include <glob.h>
new | tests/support/planted.cpp | #include <pty.h>
new | tests/support/gtest/planted.cpp | #include <gtest/gtest.h>
new | tests/common/planted_test.cpp | #include <gmock/gmock.h>
new | bench/planted.cpp | #include "tests/support/fake_host.h"
new | fuzz/planted.cpp | #include "batch/batch_run.h"
new | samples/planted.cpp | #include <cstring>
new | scratch-build/CMakeCache.txt |
new | scratch-build/gen/planted.cpp | #include <unistd.h>
'

trim() { echo "$1" | sed -E 's/^ +| +$//g'; }

# plant MODE FILE TEXT: sets planted_line (empty: anywhere in the file).
plant() {
    local mode=$1 file=$copy/$2 text=$3
    case $mode in
        new)
            if [ -e "$file" ]; then
                fail "cannot plant $2: it exists"
                return 1
            fi
            mkdir -p "$(dirname "$file")"
            printf '%s\n' "$text" >"$file"
            planted_line=1
            ;;
        append | edit)
            if [ ! -f "$file" ]; then
                fail "cannot plant in $2: no such file"
                return 1
            fi
            cp -p "$file" "$scratch/saved"
            if [ "$mode" = append ]; then
                printf '%s\n' "$text" >>"$file"
                planted_line=$(wc -l <"$file")
            else
                sed -i -e "$text" "$file"
                if cmp -s "$file" "$scratch/saved"; then
                    fail "cannot plant in $2: '$text' changes nothing"
                    return 1
                fi
                planted_line=
            fi
            ;;
    esac
}

# unplant MODE FILE: puts the copy back as it was.
unplant() {
    local mode=$1 file=$copy/$2
    if [ "$mode" = new ]; then
        rm -f "$file"
        rmdir -p "$(dirname "$file")" 2>/dev/null
    else
        cp -p "$scratch/saved" "$file"
    fi
}

run_check() {
    output=$(bash "$check" "$copy" 2>&1)
    status=$?
}

run_check
if [ "$status" -ne 0 ]; then
    fail "the unplanted copy breaks the rules:"
    echo "$output" | sed 's/^/    /'
fi

while IFS='|' read -r mode file text; do
    mode=$(trim "$mode") file=$(trim "$file") text=$(trim "$text")
    [ -z "$mode" ] && continue
    plant "$mode" "$file" "$text" || continue
    before=$failures
    run_check
    # The breach lines (the check indents its details and ends with a count).
    named=$(echo "$output" | grep -v '^ ' | grep -v 'breach(es) of the layering rules$')
    if [ "$status" -ne 1 ]; then
        fail "$file ($text): the check ended with $status, not 1"
    elif ! echo "$named" | grep -qF -e "$file:$planted_line"; then
        fail "$file ($text): the check does not name $file:$planted_line"
    elif echo "$named" | grep -vqF -e "$file:"; then
        fail "$file ($text): the check names other files too"
    fi
    [ "$failures" -gt "$before" ] && echo "$output" | sed 's/^/    /'
    unplant "$mode" "$file"
done <<<"$breaches"

while IFS='|' read -r mode file text; do
    mode=$(trim "$mode") file=$(trim "$file") text=$(trim "$text")
    [ -z "$mode" ] && continue
    plant "$mode" "$file" "$text" || continue
done <<<"$allowed"
run_check
if [ "$status" -ne 0 ]; then
    fail "includes the rules allow fail the check:"
    echo "$output" | sed 's/^/    /'
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures plant(s) not caught as they should be"
    exit 1
fi
echo "every planted breach caught, every allowed include passes"
