#!/usr/bin/env bash
# Makes the seeds of fuzz_fat_image: small FAT12 disks made with mkfs.fat and
# mtools, then cut down to 16 sectors (8 KiB) by lowering the boot sector's
# sector count, which the files made first still fit in.
# Usage: fuzz/corpus/make_fat_seeds.sh [folder]   (default: fuzz/corpus/fuzz_fat_image)
set -euo pipefail
out=${1:-"$(dirname "$0")/fuzz_fat_image"}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH="$PATH:/usr/sbin:/sbin" MTOOLS_SKIP_CHECK=1 TZ=UTC

# new_disk NAME SECTORS_A_CLUSTER: a 48 KiB disk with one FAT and 16 root entries.
new_disk() {
    rm -f "$work/$1"
    mkfs.fat -C -F 12 -R 1 -f 1 -r 16 -S 512 -s "$2" -n SEED -i 1234abcd "$work/$1" 48 >/dev/null
}

# cut NAME SECTORS: the disk ends after SECTORS sectors.
cut() {
    printf "$(printf '\\x%02x\\x%02x' $(($2 & 255)) $(($2 >> 8)))" |
        dd of="$work/$1" bs=1 seek=19 conv=notrunc status=none
    truncate -s $(($2 * 512)) "$work/$1"
    cp "$work/$1" "$out/$1"
}

file() {  # file NAME BYTES: a host file of that many bytes
    head -c "$2" <(yes "$1") >"$work/$1"
    touch -d "1994-03-15 13:45:22" "$work/$1"
}

file a.txt 40
file b.dat 1300
file c.txt 600
file "A long file name.txt" 10
file gone.txt 20

new_disk files.img 1
mcopy -m -i "$work/files.img" "$work/a.txt" "$work/b.dat" ::/
mmd -i "$work/files.img" ::/SUB
mcopy -m -i "$work/files.img" "$work/c.txt" ::/SUB/
mcopy -m -i "$work/files.img" "$work/A long file name.txt" "$work/gone.txt" ::/
mattrib -i "$work/files.img" +h +s ::/A.TXT
mattrib -i "$work/files.img" +r ::/B.DAT
mdel -i "$work/files.img" ::/GONE.TXT
mlabel -i "$work/files.img" ::DISK1
cut files.img 16

new_disk nested.img 2
mmd -i "$work/nested.img" ::/ONE ::/ONE/TWO ::/ONE/TWO/THREE
mcopy -m -i "$work/nested.img" "$work/a.txt" ::/ONE/TWO/THREE/
mcopy -m -i "$work/nested.img" "$work/c.txt" ::/ONE/
cut nested.img 16

new_disk empty.img 1
cut empty.img 16
