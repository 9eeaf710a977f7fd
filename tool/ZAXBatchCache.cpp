// The incremental-run cache of the batch tool.
#include "ZAXBatchCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "ZAXBatchRecord.h"  // ZAXBatchHashText and the violations' JSON, as the records have them

namespace {

// Stores a document's findings as a JSON entry and gives them back while path, content hash and
// run key still match. The run key is computed once from the settings and modules and held by the
// cache object; the state functions turn a check's or a clean's result into what the document
// holds now, which is what should be passed to Store. Store and Find derive the same file name
// from the absolute path, and entries are replaced through the atomic writer, so a reader meets an
// old entry or a new one. A miss costs a fresh check, not an error.
std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  // Normalising works on the text alone: "/a/./b/../c.stp" becomes "/a/c.stp", while a symbolic
  // link and its target keep separate entries.
  return absolute.lexically_normal().string();
}

// Makes the folder entry of a renamed file durable; best effort (the rename already happened).
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    // A signal that interrupts the call before any byte is written is no failure. A short write is
    // none either: `done` advances and the loop sends the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool ZAXBatchWriteAtomically(const std::string& path, const std::string& text, std::string& error,
                             bool durable) {
  const std::filesystem::path target(path);
  // The temporary file has to be in the target's own folder, since rename cannot cross file
  // systems. A bare file name has no parent path and uses the current folder.
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  std::string temporary =
      (std::filesystem::path(folder) / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp replaces the six X in place, so `temporary` must be a writable string and afterwards
  // holds the real name that rename and unlink need.
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  const bool written = WriteAll(fd, text);
  // Saved at once, because the fsync and close that follow may overwrite errno.
  const int writeErrno = errno;
  const bool synced = written && (!durable || fsync(fd) == 0);
  const int syncErrno = errno;
  // Closed whatever happened before, so the descriptor does not leak; the result counts because
  // some file systems report a failed write only here.
  const bool closed = close(fd) == 0;
  if (!written || !synced || !closed) {
    error = "cannot write '" + path + "': " + std::strerror(!written ? writeErrno : syncErrno);
    (void)unlink(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    (void)unlink(temporary.c_str());
    return false;
  }
  // Comes after the rename, as it is the new folder entry that has to reach the disk.
  if (durable) SyncFolder(folder);
  return true;
}

std::string ZAXBatchCacheRunKey(const ZAXBatchSettings& settings, const std::string& adminListText,
                                const std::vector<ZAXLoadedModule>& modules, const std::string& toolVersion) {
  // The JSON object keeps its keys sorted, so equal settings give equal text whatever order the
  // fields are listed in here. A setting that changes findings must be added, or entries made
  // under its old value would still match.
  nlohmann::json key = {{"tool", toolVersion},
                        {"repository", settings.repository},
                        {"severities", settings.severities},
                        {"repairOnly", settings.repairOnly},
                        {"hasSelection", settings.hasSelection},
                        {"selected", settings.selected},
                        {"ignored", settings.ignored},
                        {"adminList", ZAXBatchHashText(adminListText)},
                        {"moduleOptions", settings.moduleOptions}};
  nlohmann::json list = nlohmann::json::array();
  for (const ZAXLoadedModule& module : modules) {
    struct stat status {};
    // A module file that cannot be examined gets size -1 and an empty time instead of failing the
    // run.
    const bool known = stat(module.file.c_str(), &status) == 0;
    const char* version = module.description->version;
    list.push_back({{"name", module.description->name},
                    {"version", version != nullptr ? version : ""},
                    {"file", module.file},
                    {"size", known ? static_cast<long long>(status.st_size) : -1},
                    {"mtime", known ? std::to_string(status.st_mtim.tv_sec) + "." +
                                          std::to_string(status.st_mtim.tv_nsec)
                                    : ""}});
  }
  // The array keeps the order of `modules`, so the same modules in another order make another key.
  key["modules"] = list;
  return key.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

// `document`'s violations (without the corrected ones when `dropCorrected`), none marked corrected,
// each remaining.
ZAXBatchDocumentResult Unchanged(const ZAXBatchDocumentResult& document, bool dropCorrected) {
  ZAXBatchDocumentResult state;
  state.module = document.module;
  state.guardState = document.guardState;
  for (const ZAXBatchViolation& v : document.violations) {
    if (dropCorrected && v.corrected) continue;
    state.violations.push_back(v);
    state.violations.back().corrected = false;
    bool counted = false;
    for (auto& [code, count] : state.remainingByCode) {
      if (code == v.code) {
        ++count;
        counted = true;
      }
    }
    if (!counted) state.remainingByCode.emplace_back(v.code, 1);
  }
  state.remaining = static_cast<int>(state.violations.size());
  return state;
}

}  // namespace

ZAXBatchDocumentResult ZAXBatchCacheStateAsChecked(const ZAXBatchDocumentResult& checked) {
  return Unchanged(checked, false);
}

// Compares the counts per code, then the totals. The second test catches a code that `cleaned` has
// no row for: kept violations A and B against the single row A 1 with `remaining` 1 pass the loop
// but fail on 2 against 1. `state` is overwritten even when the answer is false.
bool ZAXBatchCacheStateAfterClean(const ZAXBatchDocumentResult& cleaned, ZAXBatchDocumentResult& state) {
  state = Unchanged(cleaned, true);
  for (const auto& [code, count] : cleaned.remainingByCode) {
    int mine = 0;
    for (const auto& [ownCode, ownCount] : state.remainingByCode) mine += ownCode == code ? ownCount : 0;
    if (mine != count) return false;
  }
  return state.remaining == cleaned.remaining;
}

ZAXBatchCache::ZAXBatchCache(std::string folder, std::string runKey)
    : _folder(std::move(folder)), _runKey(std::move(runKey)) {}

bool ZAXBatchCache::Open(std::string& error) {
  std::error_code status;
  std::filesystem::create_directories(_folder, status);
  if (status || !std::filesystem::is_directory(_folder, status)) {
    error = "cannot use cache folder '" + _folder + "': " + (status ? status.message() : "not a folder");
    return false;
  }
  return true;
}

// The name depends on the path alone, so storing a document under new content or another run key
// replaces its earlier entry.
std::string ZAXBatchCache::EntryFile(const std::string& path) const {
  const std::string absolute = AbsolutePath(path);
  return (std::filesystem::path(_folder) / (ZAXBatchHashText(absolute) + ".json")).string();
}

bool ZAXBatchCache::Find(const std::string& path, const std::string& contentHash,
                         ZAXBatchDocumentResult& result) const {
  std::ifstream in(EntryFile(path), std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  const nlohmann::json entry = nlohmann::json::parse(text.str(), nullptr, false);
  if (entry.is_discarded() || !entry.is_object()) return false;
  // A missing key or a value of the wrong type throws from `at` or `get`, and the handler below
  // makes it a miss.
  try {
    if (entry.at("schema").get<std::string>() != kZAXBatchCacheSchema ||
        entry.at("version").get<int>() != kZAXBatchCacheVersion ||
        entry.at("document").get<std::string>() != AbsolutePath(path) ||
        entry.at("content").get<std::string>() != contentHash ||
        entry.at("run").get<std::string>() != _runKey)
      return false;
    // Filled apart from `result`, so an entry that proves damaged halfway leaves the caller's
    // object untouched.
    ZAXBatchDocumentResult found;
    found.module = entry.at("module").get<std::string>();
    found.guardState = entry.at("guardState").get<int>();
    found.remaining = entry.at("remaining").get<int>();
    for (const nlohmann::json& pair : entry.at("remainingByCode"))
      found.remainingByCode.emplace_back(pair.at(0).get<std::string>(), pair.at(1).get<int>());
    for (const nlohmann::json& v : entry.at("violations"))
      ZAXBatchViolationFromValue(v, found.violations.emplace_back());
    result.module = std::move(found.module);
    result.guardState = found.guardState;
    result.remaining = found.remaining;
    result.remainingByCode = std::move(found.remainingByCode);
    result.violations = std::move(found.violations);
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;  // a damaged or foreign entry: the document is checked again
  }
}

bool ZAXBatchCache::Store(const std::string& path, const std::string& contentHash,
                          const ZAXBatchDocumentResult& result, std::string& error) const {
  nlohmann::json violations = nlohmann::json::array();
  for (const ZAXBatchViolation& v : result.violations) violations.push_back(ZAXBatchViolationValue(v));
  // Keys and shapes must stay in step with Find; a change of either needs a new
  // kZAXBatchCacheVersion so that old entries miss. The counts are written as pairs, such as
  // [["OBM_10",2]], which Find reads by position.
  const nlohmann::json entry = {{"schema", kZAXBatchCacheSchema},
                                {"version", kZAXBatchCacheVersion},
                                {"document", AbsolutePath(path)},
                                {"content", contentHash},
                                {"run", _runKey},
                                {"module", result.module},
                                {"guardState", result.guardState},
                                {"remaining", result.remaining},
                                {"remainingByCode", result.remainingByCode},
                                {"violations", violations}};
  // Not made durable: an entry that a machine crash empties is ignored, which only costs a check.
  return ZAXBatchWriteAtomically(EntryFile(path),
                                 entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                                 error, false);
}
