// The JSON result of a batch run (`--format json`, `--json FILE`): a documented, versioned schema for
// machines, beside the SARIF log. The schema is docs/schemas/zaxbatchclean-result-1.schema.json; its
// version changes when a field changes meaning or disappears (adding a field keeps the version).
#pragma once

#include <string>
#include <vector>

#include "ZAXBatchRun.h"

// The schema version that ZAXBatchJsonResult writes.
inline constexpr int kZAXBatchJsonSchemaVersion = 1;

// Counts of a run beyond what its documents say.
struct ZAXBatchJsonExtras {
  int baselined = 0;  // findings left out because the baseline holds them
  int cached = 0;     // documents whose findings come from the cache
};

// The JSON result of a run: schema name and version, tool, settings, exit status, summary (documents,
// findings by severity word and by code: found, fixable, corrected, remaining) and each document with its
// findings (code, severity and its word, fixable, corrected, object, line, messages, fingerprint).
// Invalid UTF-8 in any text is written as U+FFFD. Ends with a line feed.
std::string ZAXBatchJsonResult(const std::vector<ZAXBatchDocumentResult>& documents,
                               const ZAXBatchSettings& settings, int exitCode,
                               const ZAXBatchJsonExtras& extras);

// ZAXBatchJsonResult as chunks whose concatenation is the result, so that a large result is never
// copied into one string.
std::vector<std::string> ZAXBatchJsonResultChunks(const std::vector<ZAXBatchDocumentResult>& documents,
                                                  const ZAXBatchSettings& settings, int exitCode,
                                                  const ZAXBatchJsonExtras& extras);
