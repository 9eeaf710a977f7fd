#!/usr/bin/env bash
# Throughput of sharded runs on this machine: documents per second of one process, of P Slurm array
# tasks (on the single-machine test cluster), of --jobs P and of `xargs -P P` (the recipe --jobs
# replaces), for P = 1, 2, 4 and all cores; then the time to merge 100,000 per-document records.
#
# usage: scripts/slurm/throughput.sh [documents (default 8000)]
#   ROUNDS=N (default 3) rounds of measures; TMPDIR chooses the file system of the archive
#   (TMPDIR=/dev/shm keeps the disk out of the figures).
#   CORPUS=step: the archive is copies of the real STEP files of ../shared/data/step (16 a copy)
#   instead of the sample documents (4 a copy); skipped with a message when that folder is absent.
#   MERGE=0 leaves out the merge of 100,000 records.
#   ZAX_THROUGHPUT_BUILD=<folder> uses a tool already built there (e.g. of an earlier commit, to
#   compare) instead of building one in build/throughput.
# Every run cleans (--clean --quiet --no-backup) a fresh copy of the same generated archive
# (MODE=check: every run checks it only, with --quiet, and writes reports and records but no
# document). For
# figures of the tasks' own scaling, give enough documents that a task at P = all cores runs for a
# second or more (60000 sample documents, or about 500 STEP documents, on 15 cores). A machine shared with other work changes speed from one minute
# to the next, so each round measures, for each P in turn, one process and then the three ways with P
# processes, and each of those is divided by P times the one process measured just before it. The
# table gives the median over the rounds of the rates and of these ratios (the goal is a ratio of 0.8
# or more), with the rounds' lowest and highest ratio. The array figure is the tasks' own span
# (first start to last end, taken by a wrapper around the tool); the time from sbatch to the end of
# the merge job, which adds the scheduler's latency and the merge, is given beside it, and so is the
# time between the first and the last task's start. "Tasks' own time" adds up each task's documents
# divided by its own run time: what the tasks did while they ran, without the spread of their starts.
# xargs runs plain processes two ways: 100 documents a command (the recipe --jobs replaces) and the
# list split evenly, one command a process (as long as a command line allows), which pays each
# process's start (loading the modules) once. The Slurm figures
# need root (the test cluster is started once for all rounds; skipped otherwise).
set -eu
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
cd "$(dirname "$0")/../.."
root=$PWD
documents=${1:-8000}
rounds=${ROUNDS:-3}
corpus=${CORPUS:-sample}
step_data=$root/../shared/data/step
case "$corpus" in
  sample) per_copy=4 ;;
  step)
    [ -d "$step_data" ] || { echo "SKIPPED: CORPUS=step needs the STEP files in $step_data"; exit 0; }
    per_copy=$(find "$step_data" -type f -name '*.stp' | wc -l) ;;
  *) echo "CORPUS must be sample or step" >&2; exit 2 ;;
esac
copies=$((documents / per_copy))
[ "$copies" -ge 1 ] || copies=1
documents=$((copies * per_copy))
build=${ZAX_THROUGHPUT_BUILD:-build/throughput}
case "$build" in /*) tool=$build/tool/zaxbatchclean ;; *) tool=$root/$build/tool/zaxbatchclean ;; esac

if [ -z "${ZAX_THROUGHPUT_INNER:-}" ]; then
  if [ -z "${ZAX_THROUGHPUT_BUILD:-}" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAX_BUILD_TESTS=OFF > /dev/null
    targets=(zaxbatchclean ZAXSampleRuleModule)
    [ "$corpus" = step ] && targets+=(zaxstep)
    cmake --build "$build" -j4 --target "${targets[@]}" > /dev/null
  fi
  export ZAX_THROUGHPUT_INNER=1
  if [ "$(id -u)" -eq 0 ] && command -v sbatch > /dev/null 2>&1; then
    status=0
    scripts/slurm/test-cluster.sh "$self" "$@" 2> "${TMPDIR:-/tmp}/zaxthroughput-cluster.err" || status=$?
    [ "$status" -ne 77 ] && exit "$status"
    echo "(Slurm test cluster did not start: $(tail -1 "${TMPDIR:-/tmp}/zaxthroughput-cluster.err"))"
  fi
  exec "$self" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zaxthroughput.XXXXXX")
trap 'rm -rf "$work"' EXIT
case "${MODE:-clean}" in
  clean) options=(--clean --quiet --no-backup --creation-date "December 22 2026") ;;
  check) options=(--quiet --creation-date "December 22 2026") ;;
  *) echo "MODE must be clean or check" >&2; exit 2 ;;
esac
mkdir -p "$work/master"
for n in $(seq -w 0 $((copies - 1))); do
  mkdir -p "$work/master/docs/$n"
  if [ "$corpus" = step ]; then
    cp -r "$step_data"/. "$work/master/docs/$n/"
    find "$work/master/docs/$n" -type f ! -name '*.stp' -delete
  else
    cp examples/documents/*.ZAX* "$work/master/docs/$n/"
  fi
done
chmod -R u+w "$work/master"
fresh() { rm -rf "$work/run"; cp -r "$work/master" "$work/run"; sync -f "$work/run" 2> /dev/null || true; }
now() { date +%s.%N; }
rate() { python3 -c "import sys; print('%.0f' % ($documents / (float(sys.argv[2]) - float(sys.argv[1]))))" "$1" "$2"; }

cores=$(nproc)
counts=()
for p in 1 2 4 "$cores"; do
  [ "$p" -le "$cores" ] || continue
  case " ${counts[*]:-} " in *" $p "*) ;; *) counts+=("$p") ;; esac
done
slurm=0
[ -n "${SLURM_CONF:-}" ] && slurm=1
# The array's tasks and its merge job run this wrapper, and so does submit.sh's listing of the
# documents before it submits: it keeps the tasks' start and end times, the listing's and the merge's
# end apart (a span that ended with the merge would add the merge and the scheduler's wait for the
# dependency to the tasks' time; the listing is a step before the array, in "sbatch to merged").
cat > "$work/timed-tool" <<WRAP
#!/usr/bin/env bash
kind=task
[ "\${1:-}" = merge ] && kind=merge
case " \$* " in *" --list-only "*) kind=list ;; esac
start=\$(date +%s.%N)
echo "\$start" >> "$work/times/\$kind-start"
status=0
"$tool" "\$@" || status=\$?
end=\$(date +%s.%N)
echo "\$end" >> "$work/times/\$kind-end"
echo "\$start \$end" >> "$work/times/\$kind-pairs"
exit \$status
WRAP
chmod +x "$work/timed-tool"

single_rate() {
  fresh
  local t0 t1
  t0=$(now); (cd "$work/run" && "$tool" "${options[@]}" docs > /dev/null 2>&1) || true; t1=$(now)
  rate "$t0" "$t1"
}
array_rate() {  # P; prints "span-rate whole-rate start-spread-seconds own-rate listing-seconds"
  fresh
  rm -rf "$work/times"; mkdir -p "$work/times"
  local t0 first last
  t0=$(now)
  SHARED=$work/run RUN_DIR=$work/run/rundir TASKS=$1 TOOL=$work/timed-tool TIME_LIMIT=00:30:00 \
    scripts/slurm/submit.sh --wait "${options[@]}" docs > /dev/null || true
  first=$(sort -n "$work/times/task-start" | head -1)
  last=$(sort -n "$work/times/task-start" | tail -1)
  # sbatch --wait polls the job's state every few seconds: the whole time ends at the merge's end.
  echo "$(rate "$first" "$(sort -n "$work/times/task-end" | tail -1)") $(rate "$t0" "$(cat "$work/times/merge-end")")" \
    "$(python3 -c "print('%.2f' % ($last - $first))")" \
    "$(python3 -c "import sys; print('%.0f' % sum($documents / $1 / (float(e) - float(s)) for s, e in (l.split() for l in open(sys.argv[1]))))" "$work/times/task-pairs")" \
    "$(python3 -c "import sys; s, e = open(sys.argv[1]).read().split(); print('%.2f' % (float(e) - float(s)))" "$work/times/list-pairs")"
}
jobs_rate() {
  fresh
  local t0 t1
  t0=$(now); (cd "$work/run" && "$tool" "${options[@]}" --jobs "$1" docs > /dev/null 2>&1) || true; t1=$(now)
  rate "$t0" "$t1"
}
xargs_rate() {  # P, documents per command (0: the list split evenly over the P processes)
  fresh
  local t0 t1 n=$2 limit
  [ "$n" -gt 0 ] || n=$(((documents + $1 - 1) / $1))
  limit=$(xargs --show-limits < /dev/null 2>&1 | sed -n 's/^Maximum length of command we could actually use: //p')
  t0=$(now)
  (cd "$work/run" && find docs -type f -print0 | sort -z |
    xargs -0 -n "$n" -s "$limit" -P "$1" "$tool" "${options[@]}" > /dev/null 2>&1) || true
  t1=$(now)
  rate "$t0" "$t1"
}

echo "documents: $documents ($corpus, ${MODE:-clean}), cores: $cores, rounds: $rounds, archive in ${TMPDIR:-/tmp}, load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
: > "$work/measures"  # lines: P mode rate single
for round in $(seq 1 "$rounds"); do
  for p in "${counts[@]}"; do
    single=$(single_rate)
    echo "$p single $single $single" >> "$work/measures"
    if [ "$slurm" = 1 ]; then
      read -r span whole spread own listing <<< "$(array_rate "$p")"
      echo "$p array $span $single" >> "$work/measures"
      echo "$p array-own $own $single" >> "$work/measures"
      echo "$p array-whole $whole $single" >> "$work/measures"
      echo "$p array-spread $spread 1" >> "$work/measures"
      echo "$p array-listing $listing 1" >> "$work/measures"
    fi
    echo "$p jobs $(jobs_rate "$p") $single" >> "$work/measures"
    echo "$p xargs $(xargs_rate "$p" 100) $single" >> "$work/measures"
    echo "$p xargs-even $(xargs_rate "$p" 0) $single" >> "$work/measures"
  done
  echo "round $round of $rounds done, load average $(cut -d' ' -f1-3 /proc/loadavg)"
done

python3 - "$work/measures" "$slurm" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
slurm = sys.argv[2] == "1"
def cell(p, mode):
    got = [(float(r), float(s)) for q, m, r, s in rows if int(q) == p and m == mode]
    if not got:
        return "skipped"
    rate = statistics.median(r for r, _ in got)
    ratios = [r / (p * s) for r, s in got]
    return "%.0f (%.2f, %.2f-%.2f)" % (rate, statistics.median(ratios), min(ratios), max(ratios))
print("documents/s, median of the rounds (ratio to P x one process: median, lowest-highest)")
print("%-4s %-7s %-24s %-24s %-24s %-24s %-24s %-24s %-19s %s" % (
    "P", "one", "array (tasks' span)", "--jobs P", "xargs -P P -n 100", "xargs -P P, N/P each",
    "array, tasks' own time", "array, sbatch to merged", "array starts spread", "listing"))
for p in sorted({int(r[0]) for r in rows}):
    one = statistics.median(float(r) for q, m, r, s in rows if int(q) == p and m == "single")
    spread = [float(r) for q, m, r, s in rows if int(q) == p and m == "array-spread"]
    listing = [float(r) for q, m, r, s in rows if int(q) == p and m == "array-listing"]
    print("%-4d %-7.0f %-24s %-24s %-24s %-24s %-24s %-24s %-19s %s" % (
        p, one, cell(p, "array") if slurm else "skipped (no Slurm)", cell(p, "jobs"), cell(p, "xargs"),
        cell(p, "xargs-even"), cell(p, "array-own") if slurm else "skipped",
        cell(p, "array-whole") if slurm else "skipped",
        "%.2f s" % statistics.median(spread) if spread else "-",
        "%.2f s" % statistics.median(listing) if listing else "-"))
PY

[ "${MERGE:-1}" = 0 ] && exit 0
# The merge of 100,000 records: 16 task folders of records made from one real record.
rm -rf "$work/merge"; mkdir -p "$work/merge/one"
cp examples/documents/Bracket.ZAXPART "$work/merge/one/"
(cd "$work/merge/one" && "$tool" "${options[@]}" --shard 1/1 --run-dir run Bracket.ZAXPART > /dev/null 2>&1) || true
python3 - "$work/merge" <<'PY'
import json, os, sys
base = sys.argv[1]
task_dir = os.path.join(base, "one", "run", "task-1-of-1")
template = [json.loads(l) for l in open(os.path.join(task_dir, "records.jsonl")) if '"complete":true' in l][0]
task = json.load(open(os.path.join(task_dir, "task.json")))
n, tasks = 100000, 16
task["documents"], task["count"] = n, tasks
files = []
for k in range(1, tasks + 1):
    os.makedirs(os.path.join(base, "run", "task-%d-of-%d" % (k, tasks)))
    task["index"] = k
    json.dump(task, open(os.path.join(base, "run", "task-%d-of-%d" % (k, tasks), "task.json"), "w"))
    files.append(open(os.path.join(base, "run", "task-%d-of-%d" % (k, tasks), "records.jsonl"), "w"))
for p in range(n):
    template["position"] = p
    template["relativePath"] = "docs/%06d/Bracket.ZAXPART" % p
    template["path"] = template["relativePath"]
    files[p % tasks].write(json.dumps(template, separators=(",", ":")) + "\n")
for f in files:
    f.close()
PY
sync
merge_time() {  # options of the merge
  local t0 t1
  t0=$(now)
  (cd "$work/merge" && "$tool" merge run "$@" > merge.out 2> merge.err) || true
  t1=$(now)
  python3 -c "print('%.2f' % ($t1 - $t0))"
}
echo "merge of 100000 records (goal < 5 s): $(merge_time --no-sarif --no-json --no-html) s to the summary;" \
  "$(merge_time --no-sarif --no-html) s with the JSON result; $(merge_time) s with JSON and SARIF" \
  "($(du -h "$work/merge/run/merged/results.sarif" | cut -f1) SARIF); $(tail -1 "$work/merge/merge.out")"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
