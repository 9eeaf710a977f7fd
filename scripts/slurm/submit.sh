#!/usr/bin/env bash
# Submits a zaxbatchclean run over a Slurm cluster: one job array (array-task.sh, one shard per
# task) and the merge job (merge-job.sh) that starts when every task has ended, whatever their end
# (--dependency=afterany), so that a failed or cancelled task still leaves a merged, partial result.
#
# usage: scripts/slurm/submit.sh [--resume] [--wait] [zaxbatchclean options] PATH...
#   PATHs are documents or folders, relative to SHARED (the tasks run there, so the records' paths
#   are relative to it). --resume resubmits a run whose tasks were cancelled, killed or timed out:
#   documents already done are skipped. --wait returns when the merge has ended, with its status.
# Prints the array's and the merge's job ids. Every setting below may also be given in the
# environment (PARTITION=long TASKS=64 scripts/slurm/submit.sh --clean parts).
set -eu

# ---- Site settings -------------------------------------------------------------------------------
PARTITION=${PARTITION:-}                    # Slurm partition; empty: the cluster's default
TASKS=${TASKS:-16}                          # array size: the number of shards
TIME_LIMIT=${TIME_LIMIT:-04:00:00}          # per task (and for the merge)
SHARED=${SHARED:-$PWD}                      # shared folder seen alike by every node: documents' root
RUN_DIR=${RUN_DIR:-$SHARED/zaxbatchclean-run}  # the run folder (records, task results, merged results)
TOOL=${TOOL:-zaxbatchclean}                 # the tool, as found on the nodes
EXTRA_SBATCH=${EXTRA_SBATCH:-}              # more sbatch options for both jobs (--account=..., --qos=...)
# ---------------------------------------------------------------------------------------------------

here=$(cd "$(dirname "$0")" && pwd)
resume=0
wait=()
while [ $# -gt 0 ]; do
  case "$1" in
    --resume) resume=1; shift ;;
    --wait) wait=(--wait); shift ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--resume] [--wait] [zaxbatchclean options] PATH..." >&2; exit 2; }

mkdir -p "$RUN_DIR/slurm"
# The run's document list is made once, here, and every task reads its part from it instead of walking
# the whole archive itself (N walks of the shared file system, and the largest cost of a task that has
# a small part). A resubmission keeps the list of the first submission, so that --resume finds the
# records of the same list; a new run (without --resume) lists anew.
list=$RUN_DIR/documents.list
[ "$resume" = 1 ] || rm -f "$list"
(cd "$SHARED" && "$TOOL" --document-list "$list" --list-only "$@") ||
  { echo "$0: cannot make the document list $list (see the message above)" >&2; exit 2; }
# The tool, the run folder and --resume reach the jobs as their scripts' first arguments, not through
# `--export=ALL,NAME=value`: naming variables there made this cluster's node start the array's tasks
# one after the other, about 0.1 s apart (2 s over 15 tasks), where with the default export they all
# started within 0.03 s. The jobs get the submitting environment as the site's default sets it.
common=(--time="$TIME_LIMIT" --chdir="$SHARED")
[ -n "$PARTITION" ] && common+=(--partition="$PARTITION")
# shellcheck disable=SC2206
[ -n "$EXTRA_SBATCH" ] && common+=($EXTRA_SBATCH)

array=$(sbatch --parsable "${common[@]}" --job-name=zaxbatchclean --array="1-$TASKS" --cpus-per-task=1 \
  --output="$RUN_DIR/slurm/task-%a.out" "$here/array-task.sh" "$TOOL" "$RUN_DIR" "$resume" "$@")
array=${array%%;*}
merge=$(sbatch --parsable "${common[@]}" "${wait[@]}" --job-name=zaxbatchclean-merge \
  --dependency="afterany:$array" --output="$RUN_DIR/slurm/merge.out" "$here/merge-job.sh" "$TOOL" "$RUN_DIR") ||
  status=$?
echo "array job $array ($TASKS tasks), merge job ${merge%%;*}; results in $RUN_DIR/merged"
exit "${status:-0}"
