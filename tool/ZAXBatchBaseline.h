// The baseline of the batch tool (--baseline FILE): the findings a team has accepted for now, so that
// later runs report only new ones, as linters' baselines do.
//
// The file is JSON: {"schema": "zaxbatchclean-baseline", "version": 1, "findings": [{"fingerprint",
// "code", "document", "object"}...]}, findings identified by ZAXBatchFingerprint (code, document path
// as given and normalised, object name). It is written atomically: a reader sees the old file or the
// whole new one, whatever is killed. Used on one thread.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "ZAXBatchRun.h"

inline constexpr const char* kZAXBatchBaselineSchema = "zaxbatchclean-baseline";
inline constexpr int kZAXBatchBaselineVersion = 1;

// The fingerprints of a baseline.
struct ZAXBatchBaseline {
  std::set<std::string> fingerprints;
};

// What reading a baseline file found.
enum class ZAXBatchBaselineState {
  kMissing,  // no such file: the run records one
  kRead,     // read into the baseline
  kBroken,   // unreadable, not JSON or not of this schema and version: `error` says why
};

// Reads the baseline file `path` into `baseline`. kBroken leaves `error` naming the file.
ZAXBatchBaselineState ZAXBatchBaselineRead(const std::string& path, ZAXBatchBaseline& baseline,
                                           std::string& error);

// The baseline text of the findings of `documents` (processed documents only; a violation the clean
// corrected is left out: it is not a finding any more). Ends with a line feed. `recorded` (may be null)
// receives the number of findings in it. The tool writes it as one of its outputs (atomically).
std::string ZAXBatchBaselineText(const std::vector<ZAXBatchDocumentResult>& documents,
                                 int* recorded = nullptr);

// Leaves out of `documents` the findings `baseline` holds, so that every output and the exit status
// see only new ones: their violations go, and a baselined violation that remains lowers `remaining`
// and its code's remaining count. Answers the number of findings left out.
int ZAXBatchBaselineApply(const ZAXBatchBaseline& baseline, std::vector<ZAXBatchDocumentResult>& documents);

// ZAXBatchBaselineApply on one document.
int ZAXBatchBaselineApplyTo(const ZAXBatchBaseline& baseline, ZAXBatchDocumentResult& document);
