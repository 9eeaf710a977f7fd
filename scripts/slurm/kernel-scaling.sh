#!/usr/bin/env bash
# What the kernel lets P processes do at once, on the file system of a folder: builds
# kernel-scaling.cpp and runs, for each operation a batch task does per document (stat, open and
# read, a file written and renamed, a document saved over, a line appended) and a pure CPU loop, P
# processes in their own folders and in one shared folder, each against one process measured just
# before it. Prints op/s and the ratio to P x one process (1.00: the kernel adds nothing).
#
# usage: scripts/slurm/kernel-scaling.sh [folder (default $TMPDIR or /tmp)] [seconds (default 0.5)] [P...]
#   P defaults to 2, 4 and the number of cores. Give a folder on /dev/shm and one on the disk to
#   compare the two file systems. Its work folder is removed at the end.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
base=${1:-${TMPDIR:-/tmp}}
seconds=${2:-0.5}
shift $(($# >= 2 ? 2 : $#))
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(2 4 "$(nproc)")
work=$(mktemp -d "$base/zaxkernel.XXXXXX")
trap 'rm -rf "$work"' EXIT
"${CXX:-c++}" -O2 -std=c++20 -o "$work/kernel-scaling" "$here/kernel-scaling.cpp"
mkdir "$work/folders"
echo "file system of $base: $(stat -f -c %T "$base"), cores: $(nproc), load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$work/kernel-scaling" "$work/folders" "$seconds" "${counts[@]}"
