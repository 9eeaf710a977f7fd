// The data safety of a batch run.
#include "ZAXBatchSafety.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "ZAXCleanerUtilities.h"
#include "ZAXLineDiff.h"

namespace {

namespace fs = std::filesystem;

std::string NameOf(const std::string& path) { return fs::path(path).filename().string(); }

// `path` made absolute with its folder's links resolved (the file itself may not exist yet).
std::string Absolute(const std::string& path) {
  std::error_code error;
  const fs::path p = fs::absolute(path, error);
  const fs::path folder = fs::weakly_canonical(p.parent_path(), error);
  return (error ? p.parent_path() : folder).string() + "/" + p.filename().string();
}

// The document whose backup `name` would be ("<document>.bak" or "<document>.bak.N"), or "" when
// `name` is no backup name. A name can be a backup of two documents ("a.bak.bak" of "a.bak" as
// ".bak", never of another form), so both stems are given.
std::pair<std::string, std::string> BackupStems(const std::string& name) {
  std::pair<std::string, std::string> stems;
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bak") == 0)
    stems.first = name.substr(0, name.size() - 4);
  const std::size_t digits = name.find_last_not_of("0123456789");
  if (digits != std::string::npos && digits + 1 < name.size() && digits >= 4 &&
      name.compare(digits - 4, 5, ".bak.") == 0) {
    stems.second = name.substr(0, digits - 4);
  }
  return stems;
}

bool IsDocumentFile(const std::string& path) {
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  return IsFileValid(name.data(), 0, 0) != 0;
}

// Paths resolved to real paths with one lstat each: a path whose last part is no symbolic link is its
// folder's real path (resolved once per folder, then remembered) and its name; any other path is resolved
// whole (realpath). Used while a run's outputs are planned, when nothing else renames the folders.
class PathResolver {
 public:
  // What `path` names now. `exists` false: nothing (or it cannot be reached); `resolved` is then the
  // real path it would have, or "" when its folder cannot be resolved either.
  struct Entry {
    bool exists = false;
    bool regular = false;
    ZAXFileIdentity identity;
    std::string resolved;
  };

  Entry Resolve(const std::string& path) {
    Entry entry;
    struct stat info {};
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const bool plainName = !name.empty() && name != "." && name != "..";
    if (lstat(path.c_str(), &info) != 0) {
      if (plainName) entry.resolved = Within(slash == std::string::npos ? "." : path.substr(0, slash), name);
      return entry;
    }
    if (S_ISLNK(info.st_mode) || !plainName) {  // the link's target decides: the whole path is resolved
      entry.exists = stat(path.c_str(), &info) == 0;
      std::string ignored;
      entry.resolved = ZAXSafeResolve(path, ignored);
    } else {
      entry.exists = true;
      entry.resolved = Within(slash == std::string::npos ? "." : path.substr(0, slash), name);
    }
    if (entry.exists) {
      entry.regular = S_ISREG(info.st_mode);
      entry.identity = {info.st_dev, info.st_ino};
    }
    return entry;
  }

 private:
  // The real path of `name` in `folder` (the folder "" is "/"), or "" when the folder cannot be resolved.
  std::string Within(const std::string& given, const std::string& name) {
    const std::string folder = given.empty() ? "/" : given;
    auto found = _folders.find(folder);
    if (found == _folders.end()) {
      std::string ignored;
      found = _folders.emplace(folder, ZAXSafeResolve(folder, ignored)).first;
    }
    if (found->second.empty()) return "";
    return (found->second == "/" ? "" : found->second) + "/" + name;
  }

  std::unordered_map<std::string, std::string> _folders;
};

// What a run's outputs must never be: the documents and their backups, by file identity, the names
// of backups a save may make, and existing files with a document's extension.
//
// The documents and their backups are examined (three lstat a document) only when an output needs
// them: one that exists (compared by identity) or that has a backup's name (compared by resolved name).
// An output that is neither, such as a new report or a new folder, cannot be a document or a backup
// whatever the documents are, so a run whose outputs are all new looks at none of them here.
class OutputGuard {
 public:
  explicit OutputGuard(const std::vector<std::string>& documents) : _documents(documents) {}

  // True, with `error` set, when the output `path` of `option` is one of those.
  bool Refuses(const std::string& option, const std::string& path, std::string& error) {
    const PathResolver::Entry entry = _resolver.Resolve(path);
    const std::string name = entry.resolved.empty() ? Absolute(path) : entry.resolved;
    const auto [asBak, asNumbered] = BackupStems(name);
    if (entry.exists || !asBak.empty() || !asNumbered.empty()) ExamineDocuments();
    const bool isDocument = entry.exists && _files.count({entry.identity.device, entry.identity.inode}) != 0;
    const bool isBackup = (!asBak.empty() && _resolved.count(asBak) != 0) ||
                          (!asNumbered.empty() && _resolved.count(asNumbered) != 0);
    // An existing file with a document's extension is a document too (`--html *.ZAXPART`).
    const bool looksLikeDocument = !isDocument && !isBackup && entry.regular && IsDocumentFile(path);
    if (!isDocument && !isBackup && !looksLikeDocument) return false;
    const char* what = isDocument          ? "one of the documents of the run or a backup"
                       : looksLikeDocument ? "a document (by its extension)"
                                           : "the name of a document's backup";
    error = option + " '" + path + "' is " + what + ": refused, nothing was read or written";
    return true;
  }

  // The identities of the documents and their backups, and the documents' resolved names, once.
  void ExamineDocuments() {
    if (_examined) return;
    _examined = true;
    for (const std::string& document : _documents) {
      const PathResolver::Entry entry = _resolver.Resolve(document);
      if (entry.exists) _files.emplace(entry.identity.device, entry.identity.inode);
      if (entry.resolved.empty() || !entry.exists) continue;
      _resolved.insert(entry.resolved);
      ZAXFileIdentity identity;
      for (const std::string& backup : ZAXSafeBackupsOf(entry.resolved)) {
        if (ZAXFileIdentityOf(backup, identity)) _files.emplace(identity.device, identity.inode);
      }
    }
  }

 private:
  const std::vector<std::string>& _documents;
  bool _examined = false;
  PathResolver _resolver;
  // Hashed, so that checking every report name of a large run stays linear in its documents.
  std::set<std::pair<dev_t, ino_t>> _files;
  std::unordered_set<std::string> _resolved;
};

// A new folder `base`-N (or `base` itself) created for this run, `created` set; or, unless `mustBeNew`,
// the folder `base` that exists already. Empty with `error` set.
std::string MakeRunFolder(const std::string& base, bool mustBeNew, bool& created, std::string& error) {
  std::error_code ec;
  fs::create_directories(fs::path(base).parent_path().empty() ? fs::path(".") : fs::path(base).parent_path(),
                         ec);
  created = false;
  for (int n = 1; n < 1000; ++n) {
    const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    if (mkdir(name.c_str(), 0777) == 0) {
      created = true;
      return name;
    }
    if (errno == EEXIST && !mustBeNew) {
      struct stat info {};
      if (stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return name;
      error = "cannot use output folder '" + name + "': not a folder";
      return "";
    }
    if (errno != EEXIST) break;
  }
  error = "cannot create output folder '" + base + "': " + std::strerror(errno);
  return "";
}

// Reads the whole file `path` into `text`; false with `error` set.
bool ReadWhole(const std::string& path, std::string& text, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot read '" + path + "': " + std::strerror(errno);
    return false;
  }
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) error = "cannot read '" + path + "': read error";
  return !failed;
}

// The system's reason for a report the library could not finish: a full file system, or an I/O error.
std::string CutReason(const std::string& path) {
  struct statvfs info {};
  const std::string folder = fs::path(path).parent_path().string();
  if (statvfs(folder.empty() ? "." : folder.c_str(), &info) == 0 && info.f_bavail == 0)
    return std::strerror(ENOSPC);
  return std::strerror(EIO);
}

// Commits the report `file` unless it holds fewer than `expectedBytes` (the library's append was cut).
bool CommitReport(ZAXOutputFile& file, unsigned long long expectedBytes, std::string& error) {
  struct stat info {};
  if (stat(file.WritePath().c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<unsigned long long>(info.st_size) < expectedBytes) {
    error = "cannot write '" + file.FinalPath() + "': " + CutReason(file.WritePath());
    return false;
  }
  return file.Commit(error);
}

}  // namespace

std::string ZAXBatchDefaultOutputDir() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return std::string("zaxbatchclean-out/") + stamp + "-" + std::to_string(getpid());
}

bool ZAXBatchRunOutputs::Prepare(const std::vector<std::string>& documents, const std::string& outputDir,
                                 const std::string& reportOption,
                                 const std::vector<ZAXBatchNamedOutput>& wholes, std::string& error,
                                 bool unfinishedFolder) {
  OutputGuard guard(documents);
  auto refuse = [&](const std::string& option, const std::string& path) {
    return guard.Refuses(option, path, error);
  };
  if (!reportOption.empty() && refuse("--report", reportOption)) return false;
  for (const ZAXBatchNamedOutput& whole : wholes) {
    if (!whole.path.empty() && refuse(whole.option, whole.path)) return false;
  }

  for (const ZAXBatchNamedOutput& whole : wholes) {
    _wholes.emplace_back();
    if (whole.path.empty()) continue;
    _wholes.back() = std::make_unique<ZAXOutputFile>();
    if (!_wholes.back()->Prepare(whole.path, error)) {
      error = "cannot write '" + whole.path + "': " + error;
      return false;
    }
  }
  _shared = !reportOption.empty();
  if (_shared) return PrepareReport(reportOption, false, error);
  bool created = false;
  if (!outputDir.empty() && refuse("--output-dir", outputDir)) return false;
  if (!MakeOutputFolder(outputDir, unfinishedFolder, created, error)) return false;
  std::unordered_map<std::string, int> used;
  std::vector<std::string> names;
  names.reserve(documents.size());
  for (const std::string& document : documents) {
    const std::string base = NameOf(document);
    const int n = ++used[base];
    std::string& name = names.emplace_back(_outputDir);
    name.append("/").append(base);
    if (n != 1) name.append(".").append(std::to_string(n));
    name.append(".report.txt");
  }
  _reports.reserve(names.size());
  if (_unfinished != nullptr) {
    // No other program knows the unfinished folder: every report is created there under its final name
    // when it is written, and the folder, made just now by this process, is writable.
    for (const std::string& name : names) {
      _reports.push_back(std::make_unique<ZAXOutputFile>());
      _reports.back()->PlanNewInUnfinishedFolder(name, _unfinished->Fd());
    }
    return true;
  }
  if (created) {
    // The folder this run created is empty, and a report name (".report.txt") is never a backup's, so
    // no report there can be a document or a backup: each is planned without asking the system, its
    // file made when it is written. The first one is prepared, which proves the folder writable. The
    // others are made and renamed relative to the folder, opened once (by their paths if it cannot be).
    _outputDirFd = open(_outputDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int folderFd = _outputDirFd >= 0 ? _outputDirFd : AT_FDCWD;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i == 0) {
        if (!PrepareReport(names[i], true, error)) return false;
        continue;
      }
      _reports.push_back(std::make_unique<ZAXOutputFile>());
      _reports.back()->PlanNew(names[i], folderFd);
    }
    return true;
  }
  for (const std::string& name : names) {
    if (refuse("the report file", name)) return false;
  }
  // A report of its own into the run's folder is left for Finish to make durable (one sync for all).
  for (const std::string& name : names) {
    if (!PrepareReport(name, true, error)) return false;
  }
  return true;
}

ZAXBatchRunOutputs::~ZAXBatchRunOutputs() {
  _reports.clear();  // their files are named relative to the folder's descriptor
  if (_outputDirFd >= 0) close(_outputDirFd);
}

bool ZAXBatchRunOutputs::MakeOutputFolder(const std::string& outputDir, bool unfinishedFolder, bool& created,
                                          std::string& error) {
  const bool mustBeNew = outputDir.empty();
  const std::string base = mustBeNew ? ZAXBatchDefaultOutputDir() : outputDir;
  if (unfinishedFolder) {
    std::error_code ec;
    const fs::path parent = fs::path(base).parent_path();
    fs::create_directories(parent.empty() ? fs::path(".") : parent, ec);
    // The first of `base`, `base`-2, ... that names nothing now, as MakeRunFolder would make it; an
    // --output-dir that exists keeps the protocol of an existing folder (below).
    std::string name;
    struct stat info {};
    for (int n = 1; n < 1000 && name.empty(); ++n) {
      const std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
      if (lstat(candidate.c_str(), &info) != 0 && errno == ENOENT) name = candidate;
      if (!mustBeNew) break;
    }
    if (!name.empty()) {
      _unfinished = std::make_unique<ZAXUnfinishedFolder>();
      const ZAXUnfinishedFolder::OpenResult opened = _unfinished->Open(name, error);
      if (opened == ZAXUnfinishedFolder::kMade) {
        _outputDir = name;
        created = true;
        return true;
      }
      _unfinished.reset();
      if (opened == ZAXUnfinishedFolder::kFailed) return false;
      error.clear();  // a file system that cannot publish a folder that way: a plain folder
    }
  }
  _outputDir = MakeRunFolder(base, mustBeNew, created, error);
  return !_outputDir.empty();
}

bool ZAXBatchRunOutputs::PrepareReport(const std::string& name, bool deferSync, std::string& error) {
  _reports.push_back(std::make_unique<ZAXOutputFile>());
  if (_reports.back()->Prepare(name, error, deferSync)) return true;
  error = "cannot write report file '" + name + "': " + error;
  return false;
}

const std::string& ZAXBatchRunOutputs::ReportWritePath(std::size_t index) const {
  return _reports[_shared ? 0 : index]->WritePath();
}

const std::string& ZAXBatchRunOutputs::ReportFinalPath(std::size_t index) const {
  return _reports[_shared ? 0 : index]->FinalPath();
}

bool ZAXBatchRunOutputs::WriteReport(std::size_t index, const std::string& text, std::string& error) {
  return _reports[index]->WriteAndCommit(text, error);
}

bool ZAXBatchRunOutputs::WriteWhole(std::size_t index, const std::string& text, std::string& error) {
  return index >= _wholes.size() || _wholes[index] == nullptr || _wholes[index]->WriteAndCommit(text, error);
}

bool ZAXBatchRunOutputs::Finish(std::string& error) {
  if (_shared) return CommitReport(*_reports[0], _sharedExpected, error);
  if (_unfinished != nullptr) return _unfinished->Publish(error);
  const bool deferred =
      std::any_of(_reports.begin(), _reports.end(),
                  [](const std::unique_ptr<ZAXOutputFile>& r) { return r->SyncDeferred(); });
  return !deferred || ZAXSyncOutputFolder(_outputDir, error);
}

bool ZAXBatchClaimDocument(const std::string& path, bool allowHardLinks, ZAXDocumentLock& lock,
                           std::string& why, std::vector<std::string>& notes) {
  const std::string resolved = ZAXSafeResolve(path, why);
  if (resolved.empty()) return false;
  const ZAXDocumentLock::Result locked = lock.Acquire(resolved, why);
  if (locked == ZAXDocumentLock::kBusy) why += "; skipped";
  if (locked != ZAXDocumentLock::kLocked) return false;
  // Counted under the lock: while another process saves the document, its backup is a second link of
  // the original under a temporary name, which would look like a hard link of the user's.
  if (!allowHardLinks && ZAXSafeHasOtherHardLinks(resolved, why)) return false;
  ZAXSafeRemoveSaveLeftovers(resolved, notes);
  return true;
}

void ZAXBatchWriteBack(const ZAXBatchSettings& settings, const std::string& path, const ZAXSafeWriter& writer,
                       ZAXBatchDocumentResult& result) {
  if (settings.diff) {
    // The new content goes to a private temporary file, never beside the user's document.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zaxbatchclean-diff-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
      result.saveError = std::string("cannot create a temporary file for the diff: ") + std::strerror(errno);
      return;
    }
    close(fd);
    std::string error, original, cleaned;
    const bool written = writer(pattern, error);
    if (written && ReadWhole(path, original, error) && ReadWhole(pattern, cleaned, error)) {
      result.diffText = ZAXUnifiedDiff(original, cleaned, "a/" + path, "b/" + path);
    } else {
      result.saveError = error;
    }
    unlink(pattern.c_str());
    return;
  }
  ZAXSafeSaveOptions options;
  options.backup = settings.backup;
  options.allowHardLinks = settings.allowHardLinks;
  const ZAXSafeSaveResult saved = ZAXSafeSave(path, writer, options);
  result.saved = saved.saved;
  result.saveError = saved.error;
  result.saveNote = saved.note;
}
