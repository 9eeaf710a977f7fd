#!/usr/bin/env bash
# The merge job of a zaxbatchclean run (submitted by submit.sh after the array, afterany): writes
# the run's summary, SARIF log, JSON result and HTML page into RUN_DIR/merged/ and ends with the run's
# exit status: 0 no violation remains, 1 some remain, 2 a document unreadable, unsaved or without
# record (a task did not finish: resubmit with submit.sh --resume).
#SBATCH --job-name=zaxbatchclean-merge
#SBATCH --cpus-per-task=1
set -u
run_dir=${ZAX_RUN_DIR:?set by submit.sh}
exec "${ZAX_TOOL:-zaxbatchclean}" merge "$run_dir"
