#!/usr/bin/env bash
# The man pages as installed: each is gzip-compressed, ASCII only, with a
# date in its .TH line, and groff (-ww), mandoc (-T lint -W warning) and
# lexgrog (the NAME line man-db indexes) find nothing to say about it.
# Usage: man_pages_lint.sh BUILD_DIR. Exit 77 (skipped) when a tool is missing.
set -uo pipefail
build=$1
for tool in groff mandoc lexgrog gzip; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null || { echo "install failed"; exit 1; }

failed=0
fail() { echo "FAIL: $*"; failed=1; }
pages=("$scratch"/prefix/share/man/man1/*.1.gz)
[ ${#pages[@]} -eq 3 ] || fail "three pages wanted, found: ${pages[*]}"
for page in "${pages[@]}"; do
    name=$(basename "$page" .gz)
    text="$scratch/$name"
    gzip -dc "$page" >"$text" || { fail "$name: not gzip-compressed"; continue; }
    if LC_ALL=C grep -n '[^ -~]' "$text" | grep -v $'\t' >"$scratch/raw"; then
        fail "$name: bytes outside printable ASCII:"; cat "$scratch/raw"
    fi
    head -n 1 "$text" | grep -Eq '^\.TH [A-Z-]+ 1 "[0-9]{4}-[0-9]{2}-[0-9]{2}" ' ||
        fail "$name: no date in the .TH line: $(head -n 1 "$text")"
    out=$(groff -man -ww -z "$text" 2>&1) || fail "$name: groff failed"
    [ -z "$out" ] || fail "$name: groff: $out"
    out=$(mandoc -T lint -W warning "$text" 2>&1)
    [ -z "$out" ] || fail "$name: mandoc: $out"
    out=$(lexgrog "$page" 2>&1) || fail "$name: lexgrog: $out"
    case $out in
        *": \"${name%.1} - "*) ;;
        *) fail "$name: lexgrog finds no whatis line of its own: $out" ;;
    esac
done
[ $failed -eq 0 ] && echo "the man pages are clean"
exit $failed
