#!/usr/bin/env bash
# One task of a zaxbatchclean job array (submitted by submit.sh): the shard of this array task
# (--shard auto reads SLURM_ARRAY_TASK_ID, _MIN and _COUNT) into its own folder of the run folder.
# Its output goes to task-K-of-N/log.out and log.err there (appended, so a resumed task keeps the
# first attempt's lines). Exit status: 0 when the shard was done (violations may remain: the merge
# tells), 2 for a usage or input error, as the tool's.
#SBATCH --job-name=zaxbatchclean
#SBATCH --cpus-per-task=1
#
# usage (by submit.sh): array-task.sh TOOL RUN_DIR RESUME(0|1) [zaxbatchclean options] PATH...
set -u
[ $# -ge 3 ] || { echo "usage: $0 TOOL RUN_DIR RESUME [zaxbatchclean options] PATH..." >&2; exit 2; }
tool=$1 run_dir=$2 resume_flag=$3
shift 3
k=$(((SLURM_ARRAY_TASK_ID - SLURM_ARRAY_TASK_MIN) / ${SLURM_ARRAY_TASK_STEP:-1} + 1))
folder=$run_dir/task-$k-of-$SLURM_ARRAY_TASK_COUNT
mkdir -p "$folder"
resume=()
[ "$resume_flag" = 1 ] && resume=(--resume)
status=0
"$tool" --shard auto --run-dir "$run_dir" --document-list "$run_dir/documents.list" "${resume[@]}" "$@" \
  >> "$folder/log.out" 2>> "$folder/log.err" || status=$?
[ "$status" -eq 1 ] && status=0  # violations remain: the task itself succeeded
exit "$status"
