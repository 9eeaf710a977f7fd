// --jobs N: one run spread over N worker processes of the tool itself, merged into one result.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ZAXBatchMerge.h"
#include "ZAXBatchRunDir.h"

// Runs the command line `argv` (without its --jobs and --run-dir) over the run's list `documents` as
// N = min(options.jobs, documents.size())
// workers, /proc/self/exe with --shard k/N --run-dir DIR each, where DIR is options.runDir or a private
// temporary folder removed at the end. Each worker's standard output and error go to its task folder
// (log.out, log.err). Shows one progress line on a terminal (standard error), then merges into
// `outputs` (ZAXBatchMergeRun: the summary on standard output) and answers the run's exit status; 2
// when a worker could not be started or failed (its log.err is printed). SIGINT or SIGTERM to the
// parent is passed on to the running workers, which end after their current document (a second
// signal kills them); the parent waits for all of them, does not merge, says how many documents were
// done and answers 2 (main then ends by the signal: ZAXBatchRaiseStopSignal). Every document is then
// its original or its whole cleaned version, and with --run-dir a --resume run finishes the rest.
int ZAXBatchRunJobs(int argc, char** argv, const ZAXBatchParallelOptions& options,
                    const std::vector<std::string>& documents, const ZAXBatchMergeOutputs& outputs);
