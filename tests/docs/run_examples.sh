#!/usr/bin/env bash
# Runs every command example of the documentation as written: each fenced
# "sh" block of README.md and docs/*.md and each example of the installed
# man pages' EXAMPLES section, with bash -e, so that a command that fails
# fails the example.
#
# The examples name real places (/srv/set, /tmp/scratch-c, /dev/fd0, ~/...),
# so they run in a private mount namespace where those places are scratch
# folders: /tmp and /srv are fresh, /dev holds the usual devices and a
# floppy image as /dev/fd0, HOME is a scratch folder, and the project's
# folder and its build/ are overlays, so that what an example writes there
# (a configure, a package, a report) leaves the tree and the build as they
# were. The programs are those of this build
# installed into a scratch prefix, first on the PATH; "sudo apt install
# ./X.deb" unpacks the package into a scratch root instead of the system.
#
# The world each document starts from:
#   /srv/set and /srv/quorvel  the DESIGN sample set as disk1/ .. disk4/ and
#                              mouse/; /srv/quorvel also as floppy images
#                              (disk1.img, disk2.img, images/disk*.img)
#   /srv/product/QV            a sample run directory of the DETAIL edition
#   /dev/fd0                   the image of disk 1
#   ~/quorvel, /tmp/scratch-c  the DESIGN product installed, for a document
#                              that installs nothing itself; empty folders
#                              for one that does
# The blocks of one document run in order in one world, as a reader
# follows the page; standard input is the keys of a DESIGN installation.
#
# ./run-tests.sh is the one command left out: it runs this very test.
#
# Usage: run_examples.sh SOURCE_DIR BUILD_DIR. Exit 77 (skipped) when the
# namespace cannot be made, the FAT tools are missing or the build is not
# the README's (SOURCE_DIR/build, RelWithDebInfo).
set -uo pipefail

KEYS='1 1Y0   '

if [ "${1:-}" = --inside ]; then
    inside=1
    shift
else
    inside=0
fi
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")

skip() {
    echo "SKIP: $*"
    exit 77
}

if [ $inside -eq 0 ]; then
    [ "$build_dir" = "$source_dir/build" ] ||
        skip "the examples use build/ of the project; this build is $build_dir"
    cache=$build_dir/CMakeCache.txt
    grep -q '^CMAKE_BUILD_TYPE:STRING=RelWithDebInfo$' "$cache" ||
        skip "the examples' build is RelWithDebInfo"
    if grep -Eq '^ENABLE_(SANITIZERS|FUZZ):BOOL=ON$' "$cache"; then
        skip "a sanitizer or fuzz build"
    fi
    for tool in mcopy unshare gzip; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    mkfs=$(command -v mkfs.fat || echo /usr/sbin/mkfs.fat)
    [ -x "$mkfs" ] || skip "mkfs.fat (dosfstools) is not installed"
    namespace=(unshare --mount --propagation private)
    [ "$(id -u)" -eq 0 ] || namespace=(unshare --user --map-root-user --mount --propagation private)
    "${namespace[@]}" true 2>/dev/null || skip "no mount namespace here: ${namespace[*]}"
    # The scratch folder lies outside /tmp, which the namespace replaces; it
    # is removed from out here, once the namespace's mounts are gone.
    scratch=$(mktemp -d -p /var/tmp quorvel-examples.XXXXXX) || exit 1
    "${namespace[@]}" bash "$0" --inside "$source_dir" "$build_dir" "$scratch"
    status=$?
    rm -rf "$scratch"
    exit $status
fi

# ---- inside the namespace
scratch=$3
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
mkfs=$(command -v mkfs.fat || echo /usr/sbin/mkfs.fat)

# The programs, installed from this build.
cmake --install "$build_dir" --prefix "$scratch/prefix" >/dev/null || exit 1
samples=$build_dir/samples

# A FAT image of a folder's files.
make_image() {
    "$mkfs" -C "$2" 2880 >/dev/null && MTOOLS_SKIP_CHECK=1 mcopy -s -i "$2" "$1"/* ::/
}

# The places the examples name, as scratch folders.
mkdir -p "$scratch"/{srv,tmp,dev-saved,source-real,build-real,apt-root,bin} &&
    mount --rbind /dev "$scratch/dev-saved" &&
    mount --bind "$source_dir" "$scratch/source-real" &&
    mount --bind "$build_dir" "$scratch/build-real" &&
    mount --bind "$scratch/srv" /srv &&
    mount -t tmpfs tmpfs /tmp &&
    mount -t tmpfs tmpfs /dev || {
    echo "the examples' places cannot be mounted"
    exit 1
}
for node in null zero full random urandom tty ptmx; do
    touch "/dev/$node" && mount --bind "$scratch/dev-saved/$node" "/dev/$node"
done
mkdir -p /dev/pts /dev/shm && mount --rbind "$scratch/dev-saved/pts" /dev/pts
ln -s /proc/self/fd /dev/fd
ln -s /proc/self/fd/0 /dev/stdin
ln -s /proc/self/fd/1 /dev/stdout
ln -s /proc/self/fd/2 /dev/stderr

"$samples/make_sample_distribution" "$scratch/dist" design >/dev/null || exit 1
set_dir=$scratch/dist/design
"$samples/make_sample_rundir" "$scratch/product/QV" detail >/dev/null || exit 1
for n in 1 2 3 4; do
    make_image "$set_dir/disk$n" "$scratch/disk$n.img" || {
        echo "no image of disk $n"
        exit 1
    }
done
touch /dev/fd0 && mount --bind "$scratch/disk1.img" /dev/fd0 || exit 1

# "sudo apt install ./X.deb": the package unpacked into a scratch root, and a
# program of it run.
cat >"$scratch/bin/sudo" <<EOF
#!/bin/sh
[ "\$1 \$2" = "apt install" ] || { echo "sudo: only apt install is stood in for" >&2; exit 1; }
dpkg-deb -x "\$3" "$scratch/apt-root" && "$scratch/apt-root/usr/bin/dravelin" --version
EOF
chmod +x "$scratch/bin/sudo"

# A fresh world for a document; installs: whether the document installs.
fresh_world() {
    local installs=$1
    rm -rf /srv/* /tmp/* /tmp/.[!.]* "$scratch/home" "$scratch/apt-root"/* 2>/dev/null
    # The tree and the build as they are, whatever an example of the last
    # document wrote there.
    umount "$build_dir" 2>/dev/null
    umount "$source_dir" 2>/dev/null
    rm -rf "$scratch/layers" && mkdir -p "$scratch"/layers/{source,source-work,build,build-work} &&
        mount -t overlay overlay -o "lowerdir=$scratch/source-real,upperdir=$scratch/layers/source,\
workdir=$scratch/layers/source-work" "$source_dir" &&
        mount -t overlay overlay -o "lowerdir=$scratch/build-real,upperdir=$scratch/layers/build,\
workdir=$scratch/layers/build-work" "$build_dir" || return 1
    mkdir -p /srv/set /srv/quorvel/images /srv/product "$scratch/home"
    cp -r "$set_dir"/. /srv/set/ && cp -r "$set_dir"/. /srv/quorvel/ &&
        cp -r "$scratch/product/QV" /srv/product/ &&
        cp "$scratch/disk1.img" "$scratch/disk2.img" /srv/quorvel/ &&
        cp "$scratch"/disk?.img /srv/quorvel/images/ || return 1
    local place
    for place in "$scratch/home/quorvel" /tmp/scratch-c; do
        mkdir -p "$place"
        [ "$installs" = yes ] && continue
        (cd "$place" && printf '%s' "$KEYS" |
            DOS_DRIVE_C="$place" DOS_DRIVE_A=/srv/set/disk1:/srv/set/disk2:/srv/set/disk3:/srv/set/disk4:/srv/set/mouse \
                "$scratch/prefix/bin/quorvel-install" >/dev/null) || return 1
    done
}

# The environment of an example: the installed programs first on the PATH,
# no drive setting, no build setting of the caller.
run_block() {
    local name=$1 text=$2
    local log=$scratch/log
    local started=$SECONDS
    (
        cd "$source_dir" &&
            env -i HOME="$scratch/home" PATH="$scratch/bin:$scratch/prefix/bin:/usr/sbin:/usr/bin:/sbin:/bin" \
                TERM=dumb LANG=C.UTF-8 USER=examples \
                timeout 600 bash -e -o pipefail -c "$text" <<<"$KEYS"
    ) >"$log" 2>&1
    local status=$?
    if [ $status -ne 0 ]; then
        fail "$name (status $status):"
        sed 's/^/    | /' <<<"$text"
        echo "    output:"
        tail -n 20 "$log" | sed 's/^/    > /'
    else
        echo "ok: $name ($((SECONDS - started)) s)"
        [ -z "${EXAMPLES_VERBOSE:-}" ] || sed 's/^/    > /' "$log"
    fi
}

# The fenced "sh" blocks of a Markdown file, each ended by a NUL.
markdown_blocks() {
    awk '/^```sh$/ { inside = 1; next }
         /^```/ && inside { inside = 0; printf "%c", 0; next }
         inside { print }' "$1"
}

# The examples of a man page: the .nf .. .fi stretches of its EXAMPLES
# section, the roff escapes undone, each ended by a NUL.
man_blocks() {
    gzip -dc "$1" | awk '/^\.SH / { examples = ($0 == ".SH EXAMPLES"); next }
        examples && /^\.nf/ { inside = 1; next }
        examples && /^\.fi/ && inside { inside = 0; printf "%c", 0; next }
        inside && /^\.(RS|RE)/ { next }
        inside { gsub(/\\\(aq/, "\047"); gsub(/\\e/, "\\"); gsub(/\\-/, "-"); print }'
}

count=0
run_document() {
    local name=$1 kind=$2 file=$3
    local blocks=() block
    while IFS= read -r -d '' block; do blocks+=("$block"); done < <("$kind" "$file")
    [ ${#blocks[@]} -gt 0 ] || return 0
    local installs=no
    grep -Eq '(^|[/ ])quorvel-install($| )|run-sample\.sh' <<<"${blocks[*]}" && installs=yes
    fresh_world "$installs" || {
        fail "$name: its world cannot be made"
        return
    }
    local i=0
    for block in "${blocks[@]}"; do
        i=$((i + 1))
        # The test suite's own command is left out (it runs this test).
        block=$(grep -Ev '^\./run-tests\.sh( |$)' <<<"$block")
        [ -n "$block" ] || continue
        count=$((count + 1))
        run_block "$name, example $i" "$block"
    done
}

for doc in "$source_dir/README.md" "$source_dir"/docs/*.md; do
    run_document "${doc#"$source_dir"/}" markdown_blocks "$doc"
done
for page in "$scratch"/prefix/share/man/man1/*.1.gz; do
    run_document "$(basename "$page" .gz)" man_blocks "$page"
done
[ $count -ge 10 ] || fail "only $count examples found"
echo "$count examples run"
exit $failed
