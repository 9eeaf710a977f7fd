// The summary of a batch run: per-document counts, per-code counts and totals, and the run's exit
// status. Shared by the single run, the merge of a sharded run and the run of --jobs workers, so that
// all of them print the same text for the same documents.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "ZAXBatchRun.h"

// The counts of one document or of a set of documents.
struct ZAXBatchTotals {
  int found = 0;
  int fixable = 0;
  int corrected = 0;
  int remaining = 0;
};

// The counts of `document`: its violations, the fixable and corrected ones, and what remains.
ZAXBatchTotals ZAXBatchTotalsOf(const ZAXBatchDocumentResult& document);

// "F found, X fixable, C corrected, R remaining".
std::string ZAXBatchCountsLine(const ZAXBatchTotals& totals);

// One row of the per-code table.
struct ZAXBatchCodeRow {
  std::string code;
  ZAXBatchTotals totals;
};

// The per-code counts of the processed documents, codes in order of first appearance.
std::vector<ZAXBatchCodeRow> ZAXBatchCodeRows(const std::vector<ZAXBatchDocumentResult>& documents);

// Prints "==== Summary", one line per document (in the order given; paths and errors with their
// control characters escaped, ZAXTerminalSafe), the per-code table (codes in
// order of first appearance) and the total line to `out`.
void ZAXBatchPrintSummary(std::FILE* out, const std::vector<ZAXBatchDocumentResult>& documents);

// Moves out of `result` what only the detailed outputs read (HTML page, JSON result, SARIF log,
// baseline: the violations' messages and object names, the report file's name, the HTML fragments)
// into `spent`, and leaves in `result` what the summary, the terminal's counts and the exit status
// read: path, module, errors, the violations' codes, severities, fixable, corrected and document-level
// flags, what remains and the guard state. A large run then keeps little per document.
void ZAXBatchDropDetails(ZAXBatchDocumentResult& result, ZAXBatchDocumentResult& spent);

// ZAXBatchDropDetails without a `spent` result: frees what it would move out at once, on the calling
// thread, and leaves `result` as ZAXBatchDropDetails leaves it.
void ZAXBatchReleaseDetails(ZAXBatchDocumentResult& result);

// The exit status of a run over `documents`: 2 when one could not be read or saved, else 1 when a
// violation remains, else 0.
int ZAXBatchRunStatus(const std::vector<ZAXBatchDocumentResult>& documents);
