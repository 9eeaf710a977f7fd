// The merge of a sharded batch run: one summary, SARIF log, JSON result and HTML page of the whole run
// from the records of every task in a run folder (see ZAXBatchRunDir.h), equal to those of the same
// run made in one process.
#pragma once

#include <string>

// Where the merge writes; an empty path writes nothing of that kind.
struct ZAXBatchMergeOutputs {
  std::string summary;        // the summary text, as printed
  std::string sarif;          // SARIF 2.1.0 log (ZAXBatchSarif)
  std::string json;           // JSON result: totals, per-code rows, every document's record
  std::string html;           // HTML page (ZAXBatchHtmlPage); only when the tasks collected HTML fragments
  bool jsonToStdout = false;  // print the JSON result (ZAXBatchJsonResult) instead of the summary
};

// Merges the run folder `runDir` with the tool's writers (ZAXBatchPrintSummary, ZAXBatchSarif,
// ZAXBatchJsonResult, ZAXBatchHtmlPage) and the settings the tasks recorded: prints the summary to
// standard output (documents in the order of
// the run's list), writes `outputs` atomically, and answers the run's exit status: 0 no violation
// remains, 1 some remain, 2 when a document could not be read or saved, when a document of the run
// has no record (a task did not finish), or when the folder is not a run folder (one line on
// standard error says which).
int ZAXBatchMergeRun(const std::string& runDir, const ZAXBatchMergeOutputs& outputs);

// `zaxbatchclean merge DIR [--sarif F] [--json F] [--html F] [--summary F]`: ZAXBatchMergeRun with
// the outputs written to DIR/merged/ unless given. `argv[0]` is "merge".
int ZAXBatchMergeMain(int argc, char** argv);
