// Cache, baseline and time limit around one document of a batch run.
#include "ZAXBatchIncremental.h"

#include <chrono>
#include <cstdio>

#include "ZAXBatchRecord.h"

namespace {

bool AnyFixable(const ZAXBatchDocumentResult& result) {
  for (const ZAXBatchViolation& v : result.violations) {
    if (v.fixable) return true;
  }
  return false;
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

// Caches what a checked document holds now; a note when the entry cannot be written.
void Remember(const ZAXBatchCache& cache, const std::string& path, const std::string& hashBefore,
              const ZAXBatchDocumentResult& result, std::vector<std::string>& notes) {
  // A document that failed to be checked or saved is not cached, so the next run processes it
  // again.
  if (!result.error.empty() || !result.saveError.empty()) return;
  std::string error;
  bool stored = true;
  if (!result.saved) {  // the content is the one checked (a check, a dry run, a clean that changed nothing)
    stored = cache.Store(path, hashBefore, ZAXBatchCacheStateAsChecked(result), error);
  } else {
    // The clean changed the file, so the old hash no longer names its content: the state after the
    // clean goes under a new hash. When that state cannot be told, nothing is stored and no
    // warning is given.
    ZAXBatchDocumentResult state;
    std::string hashAfter;
    if (ZAXBatchCacheStateAfterClean(result, state) && ZAXBatchHashFile(path, hashAfter, error))
      stored = cache.Store(path, hashAfter, state, error);
  }
  if (!stored) notes.push_back("warning: " + error + " (the cache entry is left as it was)");
}

}  // namespace

std::string ZAXBatchTimeLimitNote(const std::string& path, double seconds, double limitSeconds) {
  // A limit of 0 or less means none, and a time equal to the limit is within it. The comparison
  // uses the exact values and the text rounds to one decimal, so 10.04 s against 10 s is reported
  // as 10.0 over 10.0.
  if (limitSeconds <= 0 || seconds <= limitSeconds) return "";
  return "'" + path + "' took " + Seconds(seconds) + " s, over the time limit of " + Seconds(limitSeconds) +
         " s";
}

ZAXBatchDocumentResult ZAXBatchProcessIncremental(const ZAXBatchSettings& settings, const std::string& path,
                                                  ZAXBatchIncremental& run, std::vector<std::string>& notes,
                                                  const ZAXBatchProcessFunction& process) {
  const auto started = std::chrono::steady_clock::now();
  std::string hash;
  ZAXBatchDocumentResult result;
  std::string unreadable;  // the check says why
  // The hash is taken before processing because a clean may rewrite the file, and Remember needs
  // the content that was checked.
  const bool hashed = run.cache != nullptr && ZAXBatchHashFile(path, hash, unreadable);
  bool fromCache = false;
  if (hashed) {
    ZAXBatchDocumentResult cached;
    cached.path = path;
    cached.reportFile = ZAXBatchReportFileFor(settings, path);
    // A cleaning run takes a cached result only when none of its findings is fixable; otherwise
    // the document must be processed to be repaired.
    fromCache = run.cache->Find(path, hash, cached) && !(settings.clean && AnyFixable(cached));
    if (fromCache) result = std::move(cached);
  }
  if (fromCache) {
    ++run.cached;
    result.fromCache = true;
    result.checkText = "(findings from the cache " + run.cache->EntryFile(path) + ": not checked again)\n";
  } else {
    result = process(settings, path);
    // The result is cached before the baseline is applied below, so the entry holds all findings
    // and stays valid for a run with another baseline or none.
    if (hashed) Remember(*run.cache, path, hash, result, notes);
    // The time runs from the start of this function, so it includes hashing and caching. A
    // document answered from the cache gets no time note.
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    const std::string late = ZAXBatchTimeLimitNote(path, took.count(), settings.timeLimitSeconds);
    if (!late.empty()) notes.push_back("warning: " + late);
  }
  if (run.baseline != nullptr) run.baselined += ZAXBatchBaselineApplyTo(*run.baseline, result);
  return result;
}
