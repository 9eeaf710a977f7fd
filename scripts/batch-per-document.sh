#!/usr/bin/env bash
# Prints the batch tool's time per document (check only, one process, on a generated corpus of sample
# documents) and the time to read and parse the same documents alone, measured in the same run, and
# their ratio; medians over the repetitions.
#
# Per document, the tool: (time of a run on N documents - time of a run on 100) / (N - 100), which takes
# away what a process pays once (start, module loading). Load and parse: `batch_load_parse`, a plain
# loop over the sample document API on the same files, in one process. Both are given in wall-clock
# time and in CPU time (user + system), which other work on a shared machine disturbs less.
#
# Not pinned by default: the tool writes each document's report and prints its lines on a second
# thread while its main thread checks the next document, so it needs two cores. Its wall-clock time
# then gains from the overlap while its CPU time counts both threads (and what handing the documents
# over costs); both figures are printed. Pinned to one core (ZAX_PERDOC_CORE), the tool sees a single
# processor and does everything on its main thread: the figure is the tool's cost on one core.
#
# Environment: ZAX_PERDOC_BUILD (build folder, default build/per-document, Release, configured here when
# absent), ZAX_PERDOC_DOCUMENTS (N, default 2000), ZAX_PERDOC_REPEAT (default 5), ZAX_PERDOC_CORE (pin
# every measured process to this core with taskset), ZAX_PERDOC_TOOL (another build's tool to time, e.g.
# an older one, against this build's load-and-parse loop), ZAX_PERDOC_SYSCALLS=1 (also count the tool's
# system calls per document with strace, N against 100 documents as for the time), TMPDIR (parent of the
# corpus and the outputs; default /dev/shm when it exists, else /tmp).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZAX_PERDOC_BUILD:-build/per-document}
documents=${ZAX_PERDOC_DOCUMENTS:-2000}
repeat=${ZAX_PERDOC_REPEAT:-5}
small=100
if [[ -z ${TMPDIR:-} ]]; then
  if [[ -d /dev/shm ]]; then TMPDIR=/dev/shm; else TMPDIR=/tmp; fi
fi
(( documents > small )) || { echo "ZAX_PERDOC_DOCUMENTS must be more than $small" >&2; exit 2; }

if [[ ! -f $build/build.ninja ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAX_BUILD_TESTS=OFF \
    -DZAX_BUILD_BENCHMARKS=ON >/dev/null
fi
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-4}" --target zaxbatchclean batch_load_parse \
  ZAXSampleRuleModule >/dev/null
tool=${ZAX_PERDOC_TOOL:-$build/tool/zaxbatchclean}
loader=$build/bench/batch_load_parse

work=$(mktemp -d "$TMPDIR/zaxperdoc.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
"$loader" make "$work/corpus" "$documents"
all=()
for ((d = 0; d < documents; ++d)); do all+=("$work/corpus/Part$d.ZAXPART"); done
few=("${all[@]:0:small}")

pin=()
[[ -n ${ZAX_PERDOC_CORE:-} ]] && pin=(taskset -c "$ZAX_PERDOC_CORE")

# Microseconds of one check-only run of the tool on the documents given, its outputs in a new folder:
# wall clock, then CPU time (user + system).
run_tool() {
  local out=$work/out.$RANDOM$RANDOM status=0 times
  times=$( { TIMEFORMAT='%3R %3U %3S'; time "${pin[@]}" "$tool" --quiet --creation-date "measured" \
    --output-dir "$out" "$@" >/dev/null 2>&1 || status=$?; } 2>&1 )
  (( status <= 1 )) || { echo "the tool failed (status $status)" >&2; exit 1; }
  rm -rf "$out"
  awk '{printf "%.0f %.0f\n", $1 * 1e6, ($2 + $3) * 1e6}' <<<"$times"
}

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# The system calls of one check-only run on the documents given, by name ("name count" lines).
count_calls() {
  local out=$work/out.$RANDOM$RANDOM log=$work/strace.$RANDOM
  strace -f -c -o "$log" "$tool" --quiet --creation-date "measured" --output-dir "$out" "$@" >/dev/null 2>&1 || true
  rm -rf "$out"
  awk '$NF ~ /^[a-z_0-9]+$/ && $NF != "total" && $4 ~ /^[0-9]+$/ {print $NF, $4}' "$log"
  rm -f "$log"
}

if [[ ${ZAX_PERDOC_SYSCALLS:-0} == 1 ]]; then
  command -v strace >/dev/null || { echo "ZAX_PERDOC_SYSCALLS needs strace" >&2; exit 2; }
  count_calls "${few[@]}" >"$work/calls.few"
  count_calls "${all[@]}" >"$work/calls.all"
  awk -v n=$((documents - small)) 'NR == FNR {few[$1] = $2; next} {per = ($2 - few[$1]) / n; total += per;
    if (per >= 0.05) printf "  %-12s %.2f\n", $1, per} END {printf "system calls per document: %.2f\n", total}' \
    "$work/calls.few" "$work/calls.all"
fi

if [[ -n ${ZAX_PERDOC_CORE:-} ]]; then
  echo "pinned to core $ZAX_PERDOC_CORE: the tool runs on one thread"
else
  echo "not pinned: the tool's report-writing thread may run on a second core"
fi
run_tool "${few[@]}" >/dev/null  # a first run brings the tool and the corpus into the page cache
walls=() cpus=() lwalls=() lcpus=() rwalls=() rcpus=()
for ((r = 1; r <= repeat; ++r)); do
  read -r s_wall s_cpu <<<"$(run_tool "${few[@]}")"
  read -r a_wall a_cpu <<<"$(run_tool "${all[@]}")"
  read -r l_wall l_cpu <<<"$("${pin[@]}" "$loader" time "${all[@]}")"
  n=$((documents - small))
  wall=$(awk -v a="$a_wall" -v s="$s_wall" -v n=$n 'BEGIN {printf "%.2f", (a - s) / n}')
  cpu=$(awk -v a="$a_cpu" -v s="$s_cpu" -v n=$n 'BEGIN {printf "%.2f", (a - s) / n}')
  rwall=$(awk -v p="$wall" -v l="$l_wall" 'BEGIN {printf "%.2f", p / l}')
  rcpu=$(awk -v p="$cpu" -v l="$l_cpu" 'BEGIN {printf "%.2f", p / l}')
  printf 'repetition %d: wall: tool %s us per document, load+parse %s us, ratio %s; CPU: tool %s us, load+parse %s us, ratio %s\n' \
    "$r" "$wall" "$l_wall" "$rwall" "$cpu" "$l_cpu" "$rcpu"
  walls+=("$wall") cpus+=("$cpu") lwalls+=("$l_wall") lcpus+=("$l_cpu") rwalls+=("$rwall") rcpus+=("$rcpu")
done
printf 'median of %d, wall clock: tool %s us per document, load+parse %s us per document, ratio %s (goal <= 2.5)\n' \
  "$repeat" "$(median "${walls[@]}")" "$(median "${lwalls[@]}")" "$(median "${rwalls[@]}")"
printf 'median of %d, CPU time:   tool %s us per document, load+parse %s us per document, ratio %s\n' \
  "$repeat" "$(median "${cpus[@]}")" "$(median "${lcpus[@]}")" "$(median "${rcpus[@]}")"
