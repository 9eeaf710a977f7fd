#!/usr/bin/env bash
# Throughput of sharded runs on this machine: documents per second of one process, of P Slurm array
# tasks (on the single-machine test cluster), of --jobs P and of `xargs -P P` (the recipe --jobs
# replaces), for P = 1, 2, 4 and all cores; then the time to merge 100,000 per-document records.
#
# usage: scripts/slurm/throughput.sh [documents (default 8000)]
# Builds an optimised tool in build/throughput. Every run cleans (--clean --quiet --no-backup) a fresh
# copy of the same generated archive. The array figure is the tasks' own span (first start to last
# end, taken by a wrapper around the tool) and, in brackets, the whole time from sbatch to the end of
# the merge, which adds the scheduler's latency. Needs root for the Slurm figures (skipped otherwise).
set -eu
cd "$(dirname "$0")/../.."
root=$PWD
documents=${1:-8000}
copies=$((documents / 4))
documents=$((copies * 4))
build=build/throughput
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAX_BUILD_TESTS=OFF > /dev/null
cmake --build "$build" --target zaxbatchclean ZAXSampleRuleModule > /dev/null
tool=$root/$build/tool/zaxbatchclean
work=$(mktemp -d "${TMPDIR:-/tmp}/zaxthroughput.XXXXXX")
trap 'rm -rf "$work"' EXIT
options=(--clean --quiet --no-backup --creation-date "December 22 2026")

mkdir -p "$work/master"
for n in $(seq -w 0 $((copies - 1))); do mkdir -p "$work/master/docs/$n"; cp examples/documents/*.ZAX* "$work/master/docs/$n/"; done
fresh() { rm -rf "$work/run"; cp -r "$work/master" "$work/run"; }
now() { date +%s.%N; }
rate() { python3 -c "import sys; print('%.0f' % ($documents / (float(sys.argv[2]) - float(sys.argv[1]))))" "$1" "$2"; }

cores=$(nproc)
counts=()
for p in 1 2 4 "$cores"; do
  [ "$p" -le "$cores" ] || continue
  case " ${counts[*]:-} " in *" $p "*) ;; *) counts+=("$p") ;; esac
done

fresh
t0=$(now); (cd "$work/run" && "$tool" "${options[@]}" docs > /dev/null 2>&1) || true; t1=$(now)
single=$(rate "$t0" "$t1")
echo "documents: $documents, cores: $cores"
echo "one process: $single documents/s"

slurm=0
if [ "$(id -u)" -eq 0 ] && command -v sbatch > /dev/null 2>&1; then slurm=1; fi
cat > "$work/timed-tool" <<WRAP
#!/usr/bin/env bash
echo "\$(date +%s.%N)" >> "$work/times/start"
status=0
"$tool" "\$@" || status=\$?
echo "\$(date +%s.%N)" >> "$work/times/end"
exit \$status
WRAP
chmod +x "$work/timed-tool"

array_rate() {  # P: runs inside the test cluster
  fresh
  rm -rf "$work/times"; mkdir -p "$work/times"
  local t0 t1
  t0=$(now)
  SHARED=$work/run RUN_DIR=$work/run/rundir TASKS=$1 TOOL=$work/timed-tool TIME_LIMIT=00:30:00 \
    scripts/slurm/submit.sh --wait "${options[@]}" docs > /dev/null || true
  t1=$(now)
  local first last
  first=$(sort -n "$work/times/start" | head -1)
  last=$(sort -n "$work/times/end" | tail -1)
  echo "$(rate "$first" "$last") ($(rate "$t0" "$t1") from sbatch to merged)"
}
export -f array_rate fresh now rate
export work tool documents

printf '%-6s %-28s %-12s %-12s %s\n' P "array (tasks' span)" "--jobs P" "xargs -P P" "goal 0.8 x P x one process"
for p in "${counts[@]}"; do
  array="skipped (no Slurm here)"
  if [ "$slurm" = 1 ]; then
    array=$(OPTIONS="${options[*]}" scripts/slurm/test-cluster.sh bash -c "$(declare -p options); array_rate $p" 2> /dev/null) ||
      array="skipped (cluster did not start)"
  fi
  fresh
  t0=$(now); (cd "$work/run" && "$tool" "${options[@]}" --jobs "$p" docs > /dev/null 2>&1) || true; t1=$(now)
  jobs=$(rate "$t0" "$t1")
  fresh
  t0=$(now)
  (cd "$work/run" && find docs -type f -print0 | sort -z |
    xargs -0 -n 100 -P "$p" "$tool" "${options[@]}" > /dev/null 2>&1) || true
  t1=$(now)
  xargs=$(rate "$t0" "$t1")
  printf '%-6s %-28s %-12s %-12s %s\n' "$p" "$array" "$jobs" "$xargs" \
    "$(python3 -c "print('%.0f' % (0.8 * $p * $single))")"
done

# The merge of 100,000 records: 16 task folders of records made from one real record.
rm -rf "$work/merge"; mkdir -p "$work/merge/one"
cp examples/documents/Bracket.ZAXPART "$work/merge/one/"
(cd "$work/merge/one" && "$tool" "${options[@]}" --shard 1/1 --run-dir run Bracket.ZAXPART > /dev/null 2>&1) || true
python3 - "$work/merge" <<'PY'
import json, os, sys
base = sys.argv[1]
task_dir = os.path.join(base, "one", "run", "task-1-of-1")
template = json.load(open(os.path.join(task_dir, "records", os.listdir(os.path.join(task_dir, "records"))[0])))
task = json.load(open(os.path.join(task_dir, "task.json")))
n, tasks = 100000, 16
task["documents"], task["count"] = n, tasks
for k in range(1, tasks + 1):
    os.makedirs(os.path.join(base, "run", "task-%d-of-%d" % (k, tasks), "records"))
    task["index"] = k
    json.dump(task, open(os.path.join(base, "run", "task-%d-of-%d" % (k, tasks), "task.json"), "w"))
for p in range(n):
    template["position"] = p
    template["relativePath"] = "docs/%06d/Bracket.ZAXPART" % p
    template["path"] = template["relativePath"]
    k = p % tasks + 1
    with open(os.path.join(base, "run", "task-%d-of-%d" % (k, tasks), "records", "%016x.json" % p), "w") as f:
        f.write(json.dumps(template, separators=(",", ":")) + "\n")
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
