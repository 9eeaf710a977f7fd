#!/usr/bin/env bash
# The Slurm test of sharded runs, on a real single-machine cluster (test-cluster.sh starts it when
# SLURM_CONF is not set): over a generated archive of 2,000 sample documents and, when STEP_SAMPLES
# (the STEP module's generated samples) is given, those and the real STEP files of
# ../shared/data/step (copied into the test's temporary archive), so that every task loads both modules,
#  1. the job array (submit.sh, 4 tasks, sbatch --wait) and its merge give the same summary, SARIF
#     results and exit status as one process over a copy of the archive;
#  2. a task of a 2-task array is cancelled with scancel part-way; the merge says the run is
#     incomplete; the array resubmitted with --resume finishes it: every document has exactly one
#     record, none was processed by both attempts, the merged result equals one process's, and every
#     cleaned document reads back whole.
#
# usage: scripts/slurm/slurm-test.sh TOOL [STEP_SAMPLES]
# Exit status 0 when all holds, 1 when something does not (each failure named), 77 when Slurm cannot
# be started here.
set -u
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 1 ] || [ $# -eq 2 ] || { echo "usage: $0 TOOL [STEP_SAMPLES]" >&2; exit 2; }
tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
step_samples=${2:-}
if [ -z "${SLURM_CONF:-}" ]; then exec "$here/test-cluster.sh" "$0" "$tool" ${step_samples:+"$step_samples"}; fi
step_data=$here/../../../shared/data/step

samples=$here/../../examples/documents
work=$(mktemp -d "${TMPDIR:-/tmp}/zaxslurmtest.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
start=$(date +%s)
note() { echo "[$(($(date +%s) - start)) s] $*"; }

# 500 copies of the 4 samples; every fifth copy a variant (a trailing line), so contents differ.
make_archive() {
  local n sub
  for n in $(seq -w 0 499); do
    sub=$1/docs/$n
    mkdir -p "$sub"
    cp "$samples"/*.ZAX* "$sub/"
    if [ $((10#$n % 5)) -eq 0 ]; then for f in "$sub"/*; do echo >> "$f"; done; fi
  done
  [ -n "$step_samples" ] || return 0
  mkdir -p "$1/docs/step"
  cp "$step_samples"/*.stp "$1/docs/step/"
  # The real files read in place would be cleaned in place: they are copied (the split assembly with
  # its folder, so that its external references resolve).
  if [ -d "$step_data" ]; then cp -r "$step_data"/*.stp "$step_data"/*/ "$1/docs/step/"; fi
}
options=(--clean --quiet --no-backup --creation-date "December 22 2026" --sarif run.sarif)
# The SARIF results and artifacts with the archive's folder replaced, to compare two runs.
sarif_of() { python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["runs"][0]; print(json.dumps([r["results"], r["artifacts"], r["invocations"]]).replace(sys.argv[2], "ROOT"))' "$1" "$2"; }
summary_of() { sed -n '/^==== Summary$/,$p' "$1"; }
# "D R": the documents that have a complete record in the run folder $1, and the complete records
# (whole lines of the tasks' records.jsonl whose record is complete); equal when none has two.
complete_records() {
  python3 - "$1" <<'PY'
import json, os, sys
documents, records = set(), 0
for folder, _, files in os.walk(sys.argv[1]):
    if "records.jsonl" not in files:
        continue
    for line in open(os.path.join(folder, "records.jsonl"), "rb").read().split(b"\n")[:-1]:
        try:
            record = json.loads(line)
        except ValueError:
            continue
        if record.get("complete") is True:
            documents.add(record["relativePath"])
            records += 1
print(len(documents), records)
PY
}

for d in single array cancel; do make_archive "$work/$d"; done
documents=$(find "$work/single/docs" -type f | wc -l)
step_documents=$(find "$work/single/docs" -name '*.stp' | wc -l)
note "archive: $documents documents ($step_documents STEP)"
[ -n "$step_samples" ] && [ ! -d "$step_data" ] && note "no real STEP files: $step_data is absent"
if [ -n "$step_samples" ] && [ "$step_documents" -eq 0 ]; then fail "no STEP sample in $step_samples"; fi

single_status=0
(cd "$work/single" && "$tool" "${options[@]}" docs > single.out 2> single.err) || single_status=$?
summary_of "$work/single/single.out" > "$work/single/summary.txt"
note "one process: status $single_status, $(tail -1 "$work/single/summary.txt")"

# 1. The array and its merge.
status=0
SHARED=$work/array RUN_DIR=$work/array/run TASKS=4 TOOL=$tool TIME_LIMIT=00:10:00 \
  "$here/submit.sh" --wait "${options[@]}" docs > "$work/array/submit.out" || status=$?
note "array of 4 and merge: $(cat "$work/array/submit.out"), merge status $status"
[ "$status" -eq "$single_status" ] || fail "merge status $status, one process $single_status"
cmp -s "$work/array/run/merged/summary.txt" "$work/single/summary.txt" ||
  fail "merged summary differs: $(diff "$work/array/run/merged/summary.txt" "$work/single/summary.txt" | head -5)"
[ "$(sarif_of "$work/array/run/merged/results.sarif" "$work/array")" = "$(sarif_of "$work/single/run.sarif" "$work/single")" ] ||
  fail "merged SARIF results differ from one process's"
records=$(complete_records "$work/array/run")
[ "$records" = "$documents $documents" ] || fail "array: $records (documents, records) recorded, expected $documents"

# 2. Cancel a task part-way, resume.
SHARED=$work/cancel RUN_DIR=$work/cancel/run TASKS=2 TOOL=$tool TIME_LIMIT=00:10:00 \
  "$here/submit.sh" "${options[@]}" docs > "$work/cancel/submit.out" || fail "submit: $(cat "$work/cancel/submit.out")"
array=$(sed -n 's/^array job \([0-9]*\).*/\1/p' "$work/cancel/submit.out")
merge=$(sed -n 's/.*merge job \([0-9]*\).*/\1/p' "$work/cancel/submit.out")
file=$work/cancel/run/task-1-of-2/records.jsonl
for _ in $(seq 1 3000); do
  count=$(grep -c '"complete":true' "$file" 2> /dev/null)  # nothing while the file is not there yet
  [ "${count:-0}" -ge 100 ] && break
  sleep 0.01
done
scancel "${array}_1"
done_at_cancel=$(grep -c '"complete":true' "$file")
for _ in $(seq 1 600); do [ -z "$(squeue -h -j "$array,$merge" 2> /dev/null)" ] && break; sleep 0.2; done
note "cancelled task 1 of 2 (array $array) with $done_at_cancel records"
[ -e "$work/cancel/run/task-1-of-2/task.json" ] && fail "the cancelled task finished before scancel"
grep -q "documents have no record" "$work/cancel/run/slurm/merge.out" ||
  fail "merge of the cancelled run did not say it is incomplete: $(cat "$work/cancel/run/slurm/merge.out")"
status=0
SHARED=$work/cancel RUN_DIR=$work/cancel/run TASKS=2 TOOL=$tool TIME_LIMIT=00:10:00 \
  "$here/submit.sh" --resume --wait "${options[@]}" docs > "$work/cancel/resume.out" || status=$?
note "resumed: merge status $status"
[ "$status" -eq "$single_status" ] || fail "resumed merge status $status, one process $single_status"
cmp -s "$work/cancel/run/merged/summary.txt" "$work/single/summary.txt" || fail "resumed merged summary differs"
[ "$(sarif_of "$work/cancel/run/merged/results.sarif" "$work/cancel")" = "$(sarif_of "$work/single/run.sarif" "$work/single")" ] ||
  fail "resumed merged SARIF results differ from one process's"
records=$(complete_records "$work/cancel/run")
[ "$records" = "$documents $documents" ] ||
  fail "resumed run: $records (documents, records) recorded, expected $documents of each"
# The progress lines of both attempts (appended to log.err) name each document at most once.
twice=$(cat "$work"/cancel/run/task-*/log.err | sed -n 's/^\[[0-9]*\/[0-9]*\] \(.*\): [0-9]* found.*/\1/p' | sort | uniq -d)
[ -z "$twice" ] || fail "processed twice: $(echo "$twice" | head -3)"
lines=$(cat "$work"/cancel/run/task-*/log.err | grep -c '^\[')
[ "$lines" -ge $((documents - 1)) ] || fail "only $lines documents reported processed"
# Every cleaned document is whole: a check reads them all and finds what one process's clean left.
check_status=0
(cd "$work/cancel" && "$tool" --quiet docs > check.out 2> check.err) || check_status=$?
(cd "$work/single" && "$tool" --quiet docs > check.out 2> check.err)
[ "$check_status" -eq 1 ] && ! grep -q "cannot read" "$work/cancel/check.err" ||
  fail "a cleaned document does not read back (status $check_status): $(grep -m2 "cannot" "$work/cancel/check.err")"
[ "$(summary_of "$work/cancel/check.out")" = "$(summary_of "$work/single/check.out")" ] ||
  fail "the cleaned documents differ from one process's"

note "done, $failures failures"
[ "$failures" -eq 0 ]
