#!/usr/bin/env bash
# Time of `zaxbatchclean merge` over a run folder of N per-document records (default 100,000), for
# each output: the summary alone, with the JSON result, with the SARIF log, with the HTML page, and
# all of them (the merge's default). Prints the median of R runs (default 5) of each, and the sizes.
#
# usage: scripts/merge-bench.sh [records (default 100000)] [repeats (default 5)]
# Builds an optimised tool in build/merge-bench (ZAX_BENCH_BUILD=build/<dir> reuses a build). The
# records come from a real run (--clean --html --shard 1/1 --run-dir) over the sample documents; they
# are copied with other paths into 16 task folders, and each copy's document is a hard link to the
# real document, so the merge reads real documents (their sizes and line counts go into the SARIF).
# ZAX_MERGE_CPU=<cores> pins the merge (taskset -c); unset, it runs unpinned.
# ZAX_MERGE_BASELINE=<another zaxbatchclean> (e.g. a build of an earlier commit) is timed in the same
# runs, alternating with this one, and each line adds its median and the ratio of the two medians.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
records=${1:-100000}
repeats=${2:-5}
build=${ZAX_BENCH_BUILD:-build/merge-bench}
if [ -z "${ZAX_BENCH_BUILD:-}" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAX_BUILD_TESTS=OFF > /dev/null
  cmake --build "$build" --target zaxbatchclean ZAXSampleRuleModule > /dev/null
fi
tool=$root/$build/tool/zaxbatchclean
work=$(mktemp -d "${TMPDIR:-/tmp}/zaxmergebench.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/one/docs"
cp examples/documents/*.ZAX* "$work/one/docs/"
(cd "$work/one" && "$tool" --clean --quiet --no-backup --creation-date "December 22 2026" --html page.html \
  --shard 1/1 --run-dir run docs > /dev/null 2>&1) || true
python3 - "$work" "$records" <<'PY'
import json, os, sys
base, n, tasks = sys.argv[1], int(sys.argv[2]), 16
one = os.path.join(base, "one", "run", "task-1-of-1")
templates = [json.loads(l) for l in open(os.path.join(one, "records.jsonl")) if '"complete":true' in l]
templates.sort(key=lambda t: t["position"])
task = json.load(open(os.path.join(one, "task.json")))
task["documents"], task["count"], task["root"] = n, tasks, os.path.join(base, "root")
for k in range(1, tasks + 1):
    folder = os.path.join(base, "run", "task-%d-of-%d" % (k, tasks))
    os.makedirs(folder)
    task["index"] = k
    json.dump(task, open(os.path.join(folder, "task.json"), "w"))
files = [open(os.path.join(base, "run", "task-%d-of-%d" % (k, tasks), "records.jsonl"), "w") for k in range(1, tasks + 1)]
for p in range(n):
    t = dict(templates[p % len(templates)])
    name = os.path.basename(t["relativePath"])
    t["position"] = p
    t["relativePath"] = t["path"] = "docs/%06d/%s" % (p // len(templates), name)
    document = os.path.join(base, "root", t["relativePath"])
    os.makedirs(os.path.dirname(document), exist_ok=True)
    os.link(os.path.join(base, "one", "docs", name), document)
    files[p % tasks].write(json.dumps(t, separators=(",", ":"), sort_keys=True) + "\n")
for f in files:
    f.close()
PY
sync
pin=()
[ -n "${ZAX_MERGE_CPU:-}" ] && pin=(taskset -c "$ZAX_MERGE_CPU")
baseline=${ZAX_MERGE_BASELINE:-}
once() {  # tool, options of the merge; prints the seconds of one merge
  local t0 t1 program=$1
  shift
  rm -rf "$work/run/merged"
  t0=$(date +%s.%N)
  (cd "$work" && "${pin[@]}" "$program" merge run "$@" > merge.out 2> merge.err) || true
  t1=$(date +%s.%N)
  python3 -c "print('%.3f' % ($t1 - $t0))"
}
median() {  # options of the merge; prints the median seconds of $repeats runs (and the baseline's)
  local times=() base=() i
  for i in $(seq "$repeats"); do
    times+=("$(once "$tool" "$@")")
    [ -z "$baseline" ] || base+=("$(once "$baseline" "$@")")
  done
  python3 - "${#times[@]}" "${times[@]}" "${base[@]}" <<'PY'
import statistics, sys
n = int(sys.argv[1]); v = sorted(map(float, sys.argv[2:2 + n])); b = sorted(map(float, sys.argv[2 + n:]))
line = '%.2f s (%.2f-%.2f)' % (statistics.median(v), v[0], v[-1])
if b:
    line += '; baseline %.2f s (%.2f-%.2f), %.1fx faster' % (statistics.median(b), b[0], b[-1], statistics.median(b) / statistics.median(v))
print(line)
PY
}
echo "merge of $records records, median of $repeats (min-max):"
echo "  summary only:        $(median --no-sarif --no-json --no-html)"
echo "  summary + JSON:      $(median --no-sarif --no-html)"
echo "  summary + SARIF:     $(median --no-json --no-html)"
echo "  summary + HTML:      $(median --no-sarif --no-json)"
echo "  all (the default):   $(median)"
echo "  sizes: $(cd "$work/run/merged" && du -h --apparent-size results.json results.sarif report.html summary.txt | tr '\t\n' '  ')"
echo "  $(tail -1 "$work/merge.out")"
if [ -n "$baseline" ]; then  # the same bytes from both
  (cd "$work" && "$tool" merge run > /dev/null 2>&1; mv run/merged ours; "$baseline" merge run > /dev/null 2>&1) || true
  for f in summary.txt results.sarif results.json report.html; do
    cmp -s "$work/ours/$f" "$work/run/merged/$f" && echo "  $f: same bytes as the baseline's" || echo "  $f: DIFFERS from the baseline's"
  done
fi
