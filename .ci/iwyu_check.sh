#!/usr/bin/env bash
# Every file includes the headers of what it uses: runs include-what-you-use
# over the compile commands of a configured build folder and fails on a
# missing include of a system header, so that no file compiles only because
# another header (of the C library, the C++ library or the project) happens
# to pull that header in.
#
#   bash .ci/iwyu_check.sh BUILD_DIR [SOURCE...]
#
# BUILD_DIR is configured with CMAKE_EXPORT_COMPILE_COMMANDS=ON, every
# source folder in it (tests, benchmarks, fuzz targets, samples) and the
# header check (CHECK_HEADERS=ON, one translation unit per header, so that
# the headers are checked too): the `iwyu` preset is such a folder
# (`cmake --preset iwyu`; it needs no build). SOURCE limits the run to some
# files (for a quick look after a change).
#
# What fails: an "add" line for a C or POSIX header (<fcntl.h>, <cstdio>,
# <sys/stat.h>, ...) or for a C++ standard header, except where the tool is
# known to be wrong (below); a file the tool could not compile; a source file
# the compile commands lack. What only warns (listed in
# BUILD_DIR/iwyu-warnings.txt; IWYU_WARNINGS=1 prints them): an "add" line
# for a project header and every "remove" line (a superfluous include).
#
# Exempt, because include-what-you-use 0.18 with libstdc++ 12 is wrong there:
#  - <memory> (or a container header) asked for std::allocator or
#    allocator_traits alone: the default template argument of a container,
#    which the container's own header supplies.
#  - <initializer_list> and <compare> in a file that includes a standard
#    header whose synopsis includes them (<utility>, <string>, the containers,
#    <algorithm>, ...): the standard guarantees them there, the tool does not
#    know it.
#  - <type_traits> asked for add_const<>::type alone: the tuple_element of a
#    const pair in a structured binding, which <utility> gives.
#  - <iterator> asked for std::size, std::begin, std::end, std::data or
#    std::empty alone in a file that includes a container, <string> or
#    <string_view>, which give them as well.
# The glibc and libstdc++ internal headers (bits/...) that the tool does not
# know are sent to their public headers by .ci/iwyu.imp.
set -euo pipefail

# The whole script is read before it runs (main, below), so that an edit of
# this file during a run does not change the run.
main() {
if [ $# -lt 1 ] || [ ! -f "$1/compile_commands.json" ]; then
    echo "usage: bash .ci/iwyu_check.sh BUILD_DIR [SOURCE...]" >&2
    echo "  (BUILD_DIR configured with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON, e.g. cmake --preset iwyu)" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
shift
root=$(cd "$(dirname "$0")/.." && pwd)
command -v include-what-you-use >/dev/null || { echo "iwyu_check: include-what-you-use not found (Debian: iwyu)" >&2; exit 2; }
command -v iwyu_tool >/dev/null || { echo "iwyu_check: iwyu_tool not found (Debian: iwyu)" >&2; exit 2; }

jobs=${IWYU_JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8
log=$build/iwyu.log

sources=()
for f in "$@"; do sources+=("$(realpath "$f")"); done

# The tool leaves its status at 0 (or the count of its findings); its
# findings are read from the log below.
iwyu_tool -p "$build" -j "$jobs" "${sources[@]}" -- \
    -Xiwyu --mapping_file="$root/.ci/iwyu.imp" \
    -Xiwyu --max_line_length=1000 \
    -Xiwyu --no_fwd_decls \
    -Wno-unknown-warning-option >"$log" 2>&1 || true

python3 - "$root" "$build" "$log" "${#sources[@]}" "${sources[@]}" <<'EOF'
import json, os, re, subprocess, sys

root, build, log, limited = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
lines = open(log, encoding="utf-8", errors="replace").read().splitlines()
failures, warnings = [], []

def rel(path):
    return os.path.relpath(path, root) if path.startswith(root + "/") else path

# Every source file of the tree is in the compile commands.
if not limited:
    commands = json.load(open(os.path.join(build, "compile_commands.json")))
    compiled = {os.path.realpath(c["file"]) for c in commands}
    try:
        tracked = subprocess.run(["git", "-C", root, "ls-files", "*.cpp"], check=True,
                                 capture_output=True, text=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        tracked = [os.path.relpath(os.path.join(d, f), root)
                   for d, _, files in os.walk(root) if not rel(d).startswith("build")
                   for f in files if f.endswith(".cpp")]
    for source in tracked:
        if os.path.realpath(os.path.join(root, source)) not in compiled:
            failures.append(f"{source}: not in {rel(build)}/compile_commands.json "
                            "(configure with every folder and CHECK_HEADERS=ON)")

# Every translation unit the tool was given has its verdict in the log.
if limited:
    wanted = {os.path.realpath(p) for p in sys.argv[5:]}
else:
    wanted = compiled
reported = set()
for line in lines:
    m = re.match(r"^\((\S+) has correct #includes/fwd-decls\)$", line) or \
        re.match(r"^(\S+) should (?:add|remove) these lines:$", line)
    if m:
        reported.add(os.path.realpath(m.group(1)))
for unit in sorted(wanted - reported):
    failures.append(f"{rel(unit)}: no verdict of include-what-you-use in the log")

for line in lines:
    if re.search(r"\berror: ", line) or line.startswith("fatal error"):
        failures.append(f"include-what-you-use could not compile: {line}")

# The standard headers that the synopsis of another standard header includes.
GUARANTEED_BY = {
    "<initializer_list>": {"<utility>", "<string>", "<array>", "<deque>", "<forward_list>",
                           "<list>", "<vector>", "<map>", "<set>", "<unordered_map>",
                           "<unordered_set>", "<queue>", "<stack>", "<algorithm>",
                           "<random>", "<valarray>"},
    "<compare>": {"<utility>", "<string>", "<string_view>", "<array>", "<deque>",
                  "<forward_list>", "<list>", "<vector>", "<map>", "<set>",
                  "<unordered_map>", "<unordered_set>", "<queue>", "<stack>", "<tuple>",
                  "<optional>", "<variant>", "<memory>", "<chrono>", "<filesystem>",
                  "<iterator>", "<system_error>", "<thread>", "<typeindex>"},
}
ALLOCATOR_ONLY = re.compile(r"^(std::)?allocator(_traits<>::\S+)?$")
# A structured binding of a const pair names tuple_element<I, const T>,
# which libstdc++ writes with add_const.
ADD_CV = re.compile(r"^(std::)?add_(const|volatile|cv)<>::type$")
# std::size, std::begin, ... come with the containers and strings too.
RANGE_ACCESS = {"size", "ssize", "begin", "end", "cbegin", "cend", "rbegin", "rend", "data",
                "empty"}
RANGE_ACCESS_GIVERS = {"<array>", "<deque>", "<forward_list>", "<list>", "<map>", "<regex>",
                       "<set>", "<span>", "<string>", "<string_view>", "<unordered_map>",
                       "<unordered_set>", "<vector>"}

def own_includes(path):
    """The system headers a file and its own header include."""
    found = set()
    stem, _ = os.path.splitext(path)
    for candidate in {path, stem + ".h"}:
        try:
            text = open(candidate, encoding="utf-8", errors="replace").read()
        except OSError:
            continue
        found.update(re.findall(r"^\s*#\s*include\s*(<[^>]+>)", text, re.M))
    return found

def exempt(path, header, symbols):
    if symbols and all(ALLOCATOR_ONLY.match(s) for s in symbols):
        return "std::allocator of a container's default argument"
    if header == "<type_traits>" and symbols and all(ADD_CV.match(s) for s in symbols):
        return "tuple_element of a const pair or tuple (a structured binding)"
    if header == "<iterator>" and symbols and set(symbols) <= RANGE_ACCESS \
            and own_includes(path) & RANGE_ACCESS_GIVERS:
        return "range access given by a container or string header the file includes"
    givers = GUARANTEED_BY.get(header)
    if givers and own_includes(path) & givers:
        return "given by a standard header the file includes"
    return None

current = None
mode = None
for line in lines:
    m = re.match(r"^(\S.*) should (add|remove) these lines:$", line)
    if m:
        current, mode = m.group(1), m.group(2)
        continue
    if not line.strip() or line.startswith("The full include-list") or line.startswith("---"):
        current = None
        continue
    if current is None:
        continue
    path = os.path.realpath(current)
    if not path.startswith(root + "/") or path.startswith(build + "/"):
        continue  # a generated translation unit of the header check, or a system file
    if mode == "remove":
        warnings.append(f"{rel(path)}: superfluous? {line.lstrip('- ')}")
        continue
    m = re.match(r'^#include ([<"][^>"]+[>"])\s*(?://\s*for (.*))?$', line)
    if not m:
        continue  # a forward declaration (not asked for)
    header, symbols = m.group(1), [s.strip() for s in (m.group(2) or "").split(",") if s.strip()]
    if re.match(r'^[<"]gtest/', header):
        continue  # GoogleTest: <gtest/gtest.h> is its one public header
    if header.startswith('"'):
        warnings.append(f"{rel(path)}: add {header} // for {', '.join(symbols)}")
        continue
    why = exempt(path, header, symbols)
    if why:
        warnings.append(f"{rel(path)}: add {header} ({why}; exempt)")
    else:
        failures.append(f"{rel(path)}: missing #include {header} // for {', '.join(symbols)}")

# The warnings (superfluous includes, project headers asked for) go to a
# file of their own; IWYU_WARNINGS=1 prints them as well.
warnings_file = os.path.join(build, "iwyu-warnings.txt")
with open(warnings_file, "w", encoding="utf-8") as out:
    for w in sorted(set(warnings)):
        out.write(f"{w}\n")
        if os.environ.get("IWYU_WARNINGS") == "1":
            print(f"iwyu warning: {w}")
for f in sorted(set(failures)):
    print(f"iwyu: {f}")
if failures:
    print(f"iwyu check failed: {len(set(failures))} finding(s); the tool's own output: {log}")
    sys.exit(1)
print(f"iwyu check passed ({len(set(warnings))} warning(s) in {warnings_file}; "
      f"the tool's own output: {log})")
EOF
}

main "$@"
