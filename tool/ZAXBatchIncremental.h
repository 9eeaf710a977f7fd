// The steps around one document's check that depend on earlier runs and on time: the cache
// (--cache DIR), the baseline filter (--baseline FILE) and the per-document time limit
// (--time-limit). Used on one thread, between the tool's main loop and ZAXBatchProcess.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ZAXBatchBaseline.h"
#include "ZAXBatchCache.h"
#include "ZAXBatchRun.h"

// What a run carries from document to document, and what it counted.
struct ZAXBatchIncremental {
  const ZAXBatchCache* cache = nullptr;        // null: no cache
  const ZAXBatchBaseline* baseline = nullptr;  // null: every finding is reported
  int cached = 0;                              // documents whose findings came from the cache
  int baselined = 0;                           // findings left out because the baseline holds them
};

// Processes the document `path` as ZAXBatchProcess does, except that a document whose cache entry
// matches its content and the run is not checked again: its cached findings are the result (with
// settings.clean too when none of them is fixable, since the clean would repair nothing; with a
// fixable one the document is processed). A checked document's findings are then cached (a cleaned
// and saved one under its new content, when ZAXBatchCacheStateAfterClean can tell them). The
// baseline's findings are left out of the result. `notes` receives one line per thing the user should
// know (a cache entry not written, a document over the time limit), without the tool's name.
// `process` checks a document when the cache cannot answer (ZAXBatchProcess, or a caller's function
// around it that keeps records).
using ZAXBatchProcessFunction =
    std::function<ZAXBatchDocumentResult(const ZAXBatchSettings& settings, const std::string& path)>;
ZAXBatchDocumentResult ZAXBatchProcessIncremental(const ZAXBatchSettings& settings, const std::string& path,
                                                  ZAXBatchIncremental& run, std::vector<std::string>& notes,
                                                  const ZAXBatchProcessFunction& process = ZAXBatchProcess);

// The note of a document that took `seconds` under a limit of `limitSeconds` (0: none): "" when
// within it, else "'path' took S s, over the time limit of L s".
std::string ZAXBatchTimeLimitNote(const std::string& path, double seconds, double limitSeconds);
