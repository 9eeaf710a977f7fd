// The incremental-run cache of the batch tool (--cache DIR): the findings of each document, kept with
// what they depend on, so that a document that has not changed is not checked again.
//
// An entry holds the document's absolute path, the XXH3-64 hash of its content (ZAXBatchHashFile), the run
// key (the effective configuration and the loaded modules, ZAXBatchCacheRunKey) and the findings. It is found
// only when all three match. Entries are files "<hash of the path>.json" in the folder, written
// atomically; an entry that cannot be read or parsed is ignored (the document is checked again), never
// an error. Entries are not fsynced: one that a machine crash leaves empty is ignored. Used on one
// thread; two runs sharing a folder at worst check a document twice.
#pragma once

#include <string>
#include <vector>

#include "ZAXBatchRun.h"
#include "ZAXModuleLoader.h"

inline constexpr const char* kZAXBatchCacheSchema = "zaxbatchclean-cache";
inline constexpr int kZAXBatchCacheVersion = 1;

// The text naming everything besides the document that changes a run's findings: `toolVersion`, the
// repository, authorised severities, repair-only, the code selection, the content of the
// administrator's list (`adminListText`, "" when none), the module options, and each loaded module's
// name, version, file, size and modification time.
std::string ZAXBatchCacheRunKey(const ZAXBatchSettings& settings, const std::string& adminListText,
                                const std::vector<ZAXLoadedModule>& modules, const std::string& toolVersion);

// What a cleaned and saved document holds now, for its cache entry: its violations that the clean did
// not correct (none marked fixed). False when the remaining findings cannot be told from `cleaned`
// (the check after the clean found other counts per code than those violations).
bool ZAXBatchCacheStateAfterClean(const ZAXBatchDocumentResult& cleaned, ZAXBatchDocumentResult& state);

// What a checked document that was not changed holds, for its cache entry: all its violations, none
// marked fixed (a dry run's corrections were not saved), all remaining.
ZAXBatchDocumentResult ZAXBatchCacheStateAsChecked(const ZAXBatchDocumentResult& checked);

// Writes `text` as the whole content of `path` so that no reader sees part of it: a uniquely named
// temporary file beside it, fsync (when `durable`), rename over `path`, fsync of the folder (when
// `durable`). Without `durable` a crash of the machine may leave an empty file under `path` (a cache
// entry, which is then ignored), never a part of `text`. Answers true, or false with `error` naming the
// file, leaving `path` as it was and no temporary file behind.
bool ZAXBatchWriteAtomically(const std::string& path, const std::string& text, std::string& error,
                             bool durable = true);

// A cache folder under one run key.
class ZAXBatchCache {
 public:
  ZAXBatchCache(std::string folder, std::string runKey);

  // Creates the folder (and its parents) when missing. False with `error` naming it.
  [[nodiscard]] bool Open(std::string& error);

  // The entry of the document `path` whose content hashes to `contentHash`: true with `result`'s
  // module, violations, remaining counts and guard state filled (path, report file and texts left as
  // they are). False when there is none, it is of another content or run key, or it cannot be read.
  bool Find(const std::string& path, const std::string& contentHash, ZAXBatchDocumentResult& result) const;

  // Records `result` as the findings of `path` with the content hashing to `contentHash`. False with
  // `error` naming the entry file when it cannot be written (the run goes on; the entry is as it was).
  bool Store(const std::string& path, const std::string& contentHash, const ZAXBatchDocumentResult& result,
             std::string& error) const;

  // The entry file of the document `path`.
  std::string EntryFile(const std::string& path) const;

 private:
  std::string _folder;
  std::string _runKey;
};
