#!/usr/bin/env bash
# The merge job of a zaxbatchclean run (submitted by submit.sh after the array, afterany): writes
# the run's summary, SARIF log, JSON result and HTML page into RUN_DIR/merged/ and ends with the run's
# exit status: 0 no violation remains, 1 some remain, 2 a document unreadable, unsaved or without
# record (a task did not finish: resubmit with submit.sh --resume).
#SBATCH --job-name=zaxbatchclean-merge
#SBATCH --cpus-per-task=1
#
# usage (by submit.sh): merge-job.sh TOOL RUN_DIR
set -u
[ $# -eq 2 ] || { echo "usage: $0 TOOL RUN_DIR" >&2; exit 2; }
exec "$1" merge "$2"
