#!/usr/bin/env bash
# The layering rules of the source tree, stated once, here, and checked:
#   layering_test.sh SOURCE_ROOT   checks the tree; prints each breach as
#                                  "file:line: why: what" and fails when there
#                                  is any
#   layering_test.sh --rules       prints the rules as docs/architecture.md
#                                  shows them (between its two marker lines)
#
# Every source file (.cpp, .h, ...) lies in one room: the first entry of the
# table below whose folder (or file) holds it. A room names what it may
# include: folders (ending in "/") and single files of the tree, an entry
# "!path" taking a folder or file back out, and the kinds of system header.
# Anything else it includes is a breach; so is a source file in no room.
set -uo pipefail

# The programs' way to the platform: the free functions, and the interfaces'
# headers for the types those take; never the one handle g_platform.
program_platform='common/ platform/clib/ platform/api/ !platform/api/platform.h'
# What a main holds besides its program's entry header.
main_parts='apps/standard_options.h platform/clib/ platform/linux/real_platform.h'
# Everything of the programs and of the platform, for tests and tools.
everything='lister/ console/ datafile/ installer/ batch/ common/ platform/'
test_support='tests/support/ !tests/support/gtest/'

# room | may include | system headers it may include
rooms="
apps/dravelin_main.cpp | lister/lister_main.h $main_parts | standard
apps/install_main.cpp | installer/sequence/installer_main.h $main_parts | standard
apps/command_main.cpp | batch/batch_run.h $main_parts | standard
apps/ | apps/ platform/linux/real_platform.h | standard
lister/ | lister/ console/ datafile/ $program_platform | standard
console/ | console/ $program_platform | standard simd
datafile/ | datafile/ $program_platform | standard
installer/sequence/ | installer/sequence/ installer/services/ datafile/ $program_platform | standard
installer/services/ | installer/services/ batch/ datafile/ $program_platform | standard
batch/ | batch/ $program_platform | standard
common/ | common/ | standard
platform/api/ | platform/api/ common/ | standard
platform/clib/ | platform/clib/ platform/core/ platform/api/ common/ | standard
platform/core/ | platform/core/ platform/api/ common/ | standard
platform/linux/ | platform/linux/ platform/core/ platform/clib/ platform/api/ common/ | standard simd host
tests/support/gtest/ | tests/support/ platform/ datafile/ common/ | standard simd host gtest
tests/support/ | $test_support platform/ datafile/ common/ | standard simd host
tests/ | tests/ $everything | standard simd host gtest
bench/ | bench/ $test_support $everything | standard simd host
fuzz/ | fuzz/ $test_support $everything | standard simd host
samples/ | samples/ $test_support | standard
"

# The kinds of system header. "standard": the C++ standard library, the C
# library's C++ headers (<cstdio>) included, the C headers (<stdio.h>) not.
standard_headers='algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv
cfloat charconv chrono cinttypes climits clocale cmath codecvt compare complex concepts
condition_variable coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring
ctime cuchar cwchar cwctype deque exception execution expected filesystem format forward_list
fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator latch
limits list locale map memory memory_resource mutex new numbers numeric optional ostream print
queue random ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span
spanstream sstream stack stacktrace stdexcept stop_token streambuf string string_view
syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set
utility valarray variant vector version'
# "simd": the compiler's vector intrinsics, which make no host call.
simd_headers='emmintrin.h immintrin.h'
# "gtest": GoogleTest (<gtest/...>, <gmock/...>). "host": every other header
# of the system (the C headers, POSIX, glibc, Linux).

# The rules that are no include: ERE pattern | the rooms where it may match |
# why. A source line matching the pattern outside those rooms is a breach.
words="
\\bg_platform\\b | platform/ tests/ bench/ fuzz/ | the programs' code and the mains never name \`g_platform\`; they call \`platform/clib/\`
\\benviron\\b | platform/linux/ tests/ bench/ fuzz/ | only the platform reads the process environment
"
# And one rule over the build files: the tests' support libraries are never
# linked into a program.
support_link='\btest_support'
support_link_rooms='tests/ bench/ fuzz/ samples/'

print_rules() {
    echo "| room | may include | system headers |"
    echo "|---|---|---|"
    printf '%s\n' "$rooms" | while IFS='|' read -r room allowed kinds; do
        room=$(echo $room)
        [ -z "$room" ] && continue
        local shown="" entry
        for entry in $allowed; do
            case $entry in
                !*) shown+="${shown:+, }not \`${entry#!}\`" ;;
                *) shown+="${shown:+, }\`$entry\`" ;;
            esac
        done
        echo "| \`$room\` | $shown | $(echo $kinds | sed 's/ /, /g') |"
    done
    echo
    echo "System headers: **standard**, the C++ standard library:" \
        "$(echo $standard_headers | sed -E 's/([^ ]+)/`<\1>`/g; s/ /, /g');" \
        "**simd**, the compiler's vector intrinsics: $(echo $simd_headers |
            sed -E 's/([^ ]+)/`<\1>`/g; s/ /, /g');" \
        "**gtest**, GoogleTest: \`<gtest/...>\`, \`<gmock/...>\`;" \
        "**host**, every other header of the system (the C headers such as \`<stdio.h>\`," \
        "POSIX, glibc, Linux)."
    echo
    echo "Includes are written from the source root (\`#include \"lister/report.h\"\`); one" \
        "that names no folder or file of the tree is a breach. Besides the includes:"
    echo
    printf '%s\n' "$words" | while IFS='|' read -r pattern where why; do
        [ -z "$(echo $pattern)" ] && continue
        echo "- $(echo $why | sed -E 's/^(.)/\U\1/'): no file outside" \
            "$(echo $where | sed -E 's/([^ ]+)/`\1`/g; s/ /, /g') has the word" \
            "\`$(echo $pattern | sed 's/\\b//g')\`."
    done
    echo "- No \`CMakeLists.txt\` outside $(echo $support_link_rooms |
        sed -E 's/([^ ]+)/`\1`/g; s/ /, /g') names the tests' support libraries" \
        "(\`test_support\`, \`test_support_gtest\`): no program links them."
    echo "- Every source file lies in one of the rooms, and this table is the one in" \
        "\`docs/architecture.md\`."
}

if [ "${1:-}" = "--rules" ]; then
    print_rules
    exit 0
fi

root=${1:?usage: layering_test.sh SOURCE_ROOT | --rules}
cd "$root" || exit 2

# The source files of the tree: build directories (those with a
# CMakeCache.txt, and CMake's own CMakeFiles) and hidden directories left out.
prune=(-name '.*' -prune -o -name CMakeFiles -prune)
while IFS= read -r build; do
    prune+=(-o -path "$build" -prune)
done < <(find . -mindepth 2 -name CMakeCache.txt -not -path '*/.*' -printf '%h\n')
mapfile -t sources < <(find . -mindepth 1 \( "${prune[@]}" \) -o -type f \
    \( -name '*.cpp' -o -name '*.cc' -o -name '*.cxx' -o -name '*.h' -o -name '*.hh' \
    -o -name '*.hpp' -o -name '*.inc' -o -name '*.ipp' \) -print | sed 's#^\./##' | sort)
mapfile -t build_files < <(find . -mindepth 1 \( "${prune[@]}" \) -o -type f \
    -name CMakeLists.txt -print | sed 's#^\./##' | sort)

report=$(mktemp)
trap 'rm -f "$report"' EXIT

# The includes, room by room.
printf '%s\n' "${sources[@]}" | awk -v rooms="$rooms" -v standard="$standard_headers" \
    -v simd="$simd_headers" '
function starts(text, prefix) { return substr(text, 1, length(prefix)) == prefix }
# Whether path is the entry (a folder ending in "/", or a file) or lies in it.
function within(path, entry) {
    return entry ~ /\/$/ ? starts(path, entry) : path == entry
}
function room_of(path,    i) {
    for (i = 1; i <= count; ++i) if (within(path, room[i])) return i
    return 0
}
function may_include(r, path,    n, parts, i, ok) {
    n = split(allowed[r], parts, " ")
    ok = 0
    for (i = 1; i <= n; ++i) {
        if (parts[i] ~ /^!/) {
            if (within(path, substr(parts[i], 2))) return 0
        } else if (within(path, parts[i])) {
            ok = 1
        }
    }
    return ok
}
function kind_of(header) {
    if (header in standard_set) return "standard"
    if (header in simd_set) return "simd"
    if (header ~ /^(gtest|gmock)\//) return "gtest"
    return "host"
}
function trim(text) { gsub(/^[ \t]+|[ \t]+$/, "", text); return text }
BEGIN {
    n = split(rooms, lines, "\n")
    for (i = 1; i <= n; ++i) {
        if (split(lines[i], fields, "|") != 3) continue
        ++count
        room[count] = trim(fields[1])
        allowed[count] = " " trim(fields[2]) " "
        kinds[count] = " " trim(fields[3]) " "
        split(room[count], top, "/")
        project_top[top[1] "/"] = 1
    }
    n = split(standard, names, /[ \n]+/)
    for (i = 1; i <= n; ++i) standard_set[names[i]] = 1
    n = split(simd, names, /[ \n]+/)
    for (i = 1; i <= n; ++i) simd_set[names[i]] = 1
}
{
    file = $0
    r = room_of(file)
    if (r == 0) {
        print file ":1: lies in no room of the layering rules: add its folder to the table"
        next
    }
    line_number = 0
    while ((getline text < file) > 0) {
        ++line_number
        if (text !~ /^[ \t]*#[ \t]*include[ \t]*[<"]/) continue
        quoted = text ~ /^[ \t]*#[ \t]*include[ \t]*"/
        path = text
        sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", path)
        sub(/[>"].*$/, "", path)
        split(path, top, "/")
        where = file ":" line_number ": "
        if (quoted || (top[1] "/") in project_top) {
            if (!((top[1] "/") in project_top) || top[2] == "")
                print where "names no folder of the tree (includes are written from the source root): " path
            else if (!may_include(r, path))
                print where room[r] " may not include " path
        } else {
            kind = kind_of(path)
            if (index(kinds[r], " " kind " ") == 0)
                print where room[r] " may not include a " kind " header: <" path ">"
        }
    }
    close(file)
}' >>"$report"

# The words that belong to some rooms only, and the tests' support libraries
# linked only by tests and tools.
# outside_rooms ROOMS WHY: the "file:line:text" lines of standard input whose
# file lies in none of the rooms, as breaches.
outside_rooms() {
    awk -v rooms="$1" -v why="$2" '
        BEGIN { n = split(rooms, room, " ") }
        {
            split($0, part, ":")
            for (i = 1; i <= n; ++i)
                if (substr(part[1], 1, length(room[i])) == room[i]) next
            print part[1] ":" part[2] ": " why
        }'
}
while IFS='|' read -r pattern where why; do
    pattern=$(echo $pattern)
    [ -z "$pattern" ] || [ ${#sources[@]} -eq 0 ] && continue
    grep -nHE -e "$pattern" -- "${sources[@]}" | outside_rooms "$where" "$(echo $why)"
done <<<"$words" >>"$report"
[ ${#build_files[@]} -gt 0 ] && grep -nHE -e "$support_link" -- "${build_files[@]}" | outside_rooms "$support_link_rooms" \
    "only tests, benchmarks, fuzz targets and the sample tools link the tests' support libraries" \
    >>"$report"

# The rules as docs/architecture.md shows them: exactly those above.
doc=docs/architecture.md
begin='<!-- layering rules: begin -->'
end='<!-- layering rules: end -->'
if [ ! -f "$doc" ]; then
    echo "$doc:1: missing: it states the layering rules" >>"$report"
else
    shown=$(awk -v begin="$begin" -v end="$end" '
        $0 == end { inside = 0 } inside { print } $0 == begin { inside = 1 }' "$doc")
    first=$(grep -nF -e "$begin" "$doc" | head -1 | cut -d: -f1)
    if [ "$shown" != "$(print_rules)" ]; then
        echo "$doc:${first:-1}: its layering rules differ from the check's (print them with tests/architecture/layering_test.sh --rules):" >>"$report"
        diff <(printf '%s\n' "$shown") <(print_rules) | sed 's/^/    /' >>"$report"
    fi
fi

if [ -s "$report" ]; then
    cat "$report"
    echo "$(grep -c '^[^ ]' "$report") breach(es) of the layering rules"
    exit 1
fi
echo "layering rules hold (${#sources[@]} source files)"
