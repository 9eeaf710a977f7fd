// Data-safe file operations of the batch tool: the atomic save of a document (unique temporary file,
// fsync, mode and owner kept, the original turned into the backup without copying, rename, folder
// fsync), the advisory lock held while a document is cleaned, file identities, and whole output files
// written through a temporary file renamed into place.
//
// Every failure answers false (or an empty result) with a one-line reason that names the file and
// carries the system's reason (strerror). Nothing here throws. Used on one thread.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The identity of a file (device and inode), as the system compares files; name-independent.
struct ZAXFileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const ZAXFileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

// The identity of the file `path` names, following symbolic links. False when it does not exist or
// cannot be reached (`identity` untouched).
bool ZAXFileIdentityOf(const std::string& path, ZAXFileIdentity& identity);

// The file a document path stands for: `path` with every symbolic link resolved (realpath). Empty
// with `error` set when it cannot be resolved.
std::string ZAXSafeResolve(const std::string& path, std::string& error);

// The backup names of `resolved` that exist now: "<file>.bak", then "<file>.bak.1", ... in order
// (the numbered ones up to the first gap).
std::vector<std::string> ZAXSafeBackupsOf(const std::string& resolved);

// An exclusive advisory lock (flock) on a document, held from Acquire until the object goes. Two
// processes using it never clean the same document at once. The lock is taken on the document's file
// and checked against the path afterwards, so that a document replaced by another process's save
// meanwhile is locked anew. A save of the locked document (ZAXSafeSave) locks its new file before
// renaming it into place and moves this lock onto it, so the document stays locked across the rename.
class ZAXDocumentLock {
 public:
  enum Result { kLocked, kBusy, kError };
  ZAXDocumentLock() = default;
  ZAXDocumentLock(const ZAXDocumentLock&) = delete;
  ZAXDocumentLock& operator=(const ZAXDocumentLock&) = delete;
  ~ZAXDocumentLock();
  // Locks the resolved document `resolved` without waiting. kBusy: another process holds it;
  // kError: `error` says why.
  [[nodiscard]] Result Acquire(const std::string& resolved, std::string& error);
  // The lock this process holds on the resolved document `resolved`, or null. Not owned.
  static ZAXDocumentLock* HeldFor(const std::string& resolved);
  // Takes over `fd` (an open descriptor of the document's new file, already locked) and lets the old
  // file go.
  void MoveTo(int fd);

 private:
  int _fd = -1;
  std::string _resolved;
};

// Removes the temporary files that a killed save of `resolved` left beside it
// ("<folder>/.<name>.zaxsave-XXXXXX", and ".zaxbak-XXXXXX" of a backup's copy; nothing else): only regular
// files of exactly that name that are neither the document nor a backup of it (by identity) and that no live
// process holds locked (a save locks its temporary file). Appends a line per file removed or kept to `notes`.
// Each folder is listed once per process (its first call for a document of that folder): leftovers
// made after that are left for a later run.
// REQUIRES: this process holds the document's ZAXDocumentLock (so no save of ours is writing one).
void ZAXSafeRemoveSaveLeftovers(const std::string& resolved, std::vector<std::string>& notes);

// How ZAXSafeSave treats a document.
struct ZAXSafeSaveOptions {
  bool backup = true;               // keep the original as a backup (never overwriting an older one)
  bool allowHardLinks = false;      // save a document that has other hard links (they keep the original)
  unsigned long long maxBytes = 0;  // refuse a new content larger than this; 0: no limit
};

// What ZAXSafeSave did.
struct ZAXSafeSaveResult {
  bool saved = false;
  std::string error;       // set when not saved: why (the document is as it was)
  std::string backupPath;  // the backup made by this save; empty without one
  std::string note;        // a remark for the user (e.g. the first backup kept), may be empty
};

// Writes the new content of a document into `temporaryPath` (a file created empty for it). Answers
// true; false with `error` set.
using ZAXSafeWriter = std::function<bool(const std::string& temporaryPath, std::string& error)>;

// Replaces the document `path` (symbolic links followed: the link is kept, its target replaced) by what
// `writer` writes, atomically: a kill or a failure at any step leaves the original or the complete new
// content under `path`, and a complete backup or none. The backup is "<file>.bak" when it does not exist
// yet, else the next free "<file>.bak.N" (the first backup is never overwritten; `note` says so).
// Refuses a document with other hard links unless options.allowHardLinks, and a content larger than
// options.maxBytes.
ZAXSafeSaveResult ZAXSafeSave(const std::string& path, const ZAXSafeWriter& writer,
                              const ZAXSafeSaveOptions& options);

// True when `resolved` has hard links besides itself and the backups of it that share its inode (the
// leftover of a save killed after the backup link); `why` says so.
bool ZAXSafeHasOtherHardLinks(const std::string& resolved, std::string& why);

// A whole output file written through a temporary file in its folder, renamed over the final name by
// Commit. A path that exists and is not a regular file (a device such as /dev/full, a pipe) is written
// directly. The destructor removes an uncommitted temporary file.
//
// Two ways to commit. An output that REPLACES a file (one existed at Prepare, or one appeared since) gets
// the full protocol: fsync of the temporary file, rename over the old one, fsync of the folder. A NEW
// output prepared with `deferSync` is renamed into place without replacing anything (it is complete: the
// whole content was written before) and left for the run to make durable once, with ZAXSyncOutputFolder,
// before it reports success; without `deferSync` a new output is synced as a replacing one is.
class ZAXOutputFile {
 public:
  ZAXOutputFile() = default;
  ZAXOutputFile(const ZAXOutputFile&) = delete;
  ZAXOutputFile& operator=(const ZAXOutputFile&) = delete;
  ~ZAXOutputFile();
  // Creates the temporary file for `path` (this proves the folder writable). False with `error` set to
  // the reason alone ("is a folder", the system's reason), for the caller to name the output.
  [[nodiscard]] bool Prepare(const std::string& path, std::string& error, bool deferSync = false);
  // Plans the NEW output `path` in a folder this process created empty for its outputs (nothing can be
  // there yet, and the folder was proven writable by another output's Prepare), without touching the
  // file system: WriteAndCommit creates its temporary file, writes it and renames it into place as a
  // new output prepared with `deferSync`. WritePath() stays empty until then. With `folderFd`, a
  // descriptor of the folder of `path` that the caller keeps open while this object lives, the
  // temporary file is made and renamed relative to it (no walk of the whole path for each output);
  // AT_FDCWD: by the paths.
  void PlanNew(const std::string& path, int folderFd = AT_FDCWD);
  // PlanNew for a folder that no other program knows of (the unfinished output folder of a run,
  // ZAXUnfinishedFolder, whose descriptor `folderFd` the caller keeps open while this object lives):
  // WriteAndCommit creates the file under its final name there directly (exclusively: never over a
  // file, and a file it could not write whole is removed), without a temporary file and a rename. The
  // folder's name says that it is unfinished until its run publishes it, so a kill while the file is
  // written leaves it short only inside that folder.
  void PlanNewInUnfinishedFolder(const std::string& path, int folderFd);
  // The file to write into: the temporary file (or the path itself when written directly); empty for a
  // planned output (PlanNew) until WriteAndCommit.
  const std::string& WritePath() const { return _write; }
  const std::string& FinalPath() const { return _final; }
  // Writes `text` as the whole content and commits it. False with `error` set (the final file as it was).
  [[nodiscard]] bool WriteAndCommit(const std::string& text, std::string& error);
  // WriteAndCommit of the `count` pieces of `parts` end to end, without joining them first.
  [[nodiscard]] bool WritePartsAndCommit(const std::string_view* parts, std::size_t count,
                                         std::string& error);
  // Commits what was written into WritePath() by someone else (see the class comment for how). False
  // with `error` set (the final file as it was).
  [[nodiscard]] bool Commit(std::string& error);
  // True once Commit put a new file in place whose durability is left to ZAXSyncOutputFolder.
  bool SyncDeferred() const { return _syncDeferred; }

 private:
  [[nodiscard]] bool CommitReplacing(std::string& error);
  [[nodiscard]] bool CreateFinalAndWrite(const std::string_view* parts, std::size_t count,
                                         std::string& error);
  std::string _final;
  std::string _write;
  bool _direct = false;
  bool _pending = false;
  bool _replaces = false;     // a file existed under the final name at Prepare
  bool _deferSync = false;    // a new output may leave its durability to the run
  bool _planned = false;      // PlanNew: the temporary file is made by WriteAndCommit
  bool _createFinal = false;  // PlanNewInUnfinishedFolder: the final name is created directly
  int _folderFd = AT_FDCWD;   // PlanNew's folder descriptor, or AT_FDCWD
  std::size_t _nameAt = 0;    // with _folderFd: where the name in the folder begins in _final
  std::size_t _writeAt = 0;   // with _folderFd: where the name in the folder begins in _write
  bool _syncDeferred = false;
};

// Makes every file written into the file system of `folder` durable (syncfs), then the folder itself
// (fsync): what a run does once before it reports success for the new outputs it committed with a
// deferred sync. False with `error` naming the folder and the system's reason.
[[nodiscard]] bool ZAXSyncOutputFolder(const std::string& folder, std::string& error);

// An output folder a run makes for itself under a name that says it is unfinished
// ("<parent>/.<name>.partial-XXXXXX" beside its final path), written into through Fd(), and published
// under its final name once the run is done: Publish makes every file written in it durable (syncfs,
// then the folder's fsync), renames it to the final path without replacing anything and syncs the
// parent folder. A kill before that rename leaves the folder under its unfinished name, holding every
// file completed so far; after it, under its final name. If another program made the final path
// meanwhile, nothing is replaced: Publish fails and the folder keeps its unfinished name. The
// destructor closes the folder and removes it when it was never published and is still empty.
class ZAXUnfinishedFolder {
 public:
  enum OpenResult { kMade, kUnsupported, kFailed };
  ZAXUnfinishedFolder() = default;
  ZAXUnfinishedFolder(const ZAXUnfinishedFolder&) = delete;
  ZAXUnfinishedFolder& operator=(const ZAXUnfinishedFolder&) = delete;
  ~ZAXUnfinishedFolder();
  // Makes the unfinished folder for `finalPath` (its parent folder exists). kUnsupported when its file
  // system cannot rename a folder without replacing, or the unfinished name would be too long, or the
  // last part of `finalPath` is no new name ("." or ".."): nothing is left, the caller makes a plain
  // folder. kFailed with `error` set to the system's reason.
  [[nodiscard]] OpenResult Open(const std::string& finalPath, std::string& error);
  // The unfinished folder's descriptor (owned by this object), or -1 before Open.
  int Fd() const { return _fd; }
  // The unfinished folder's path (for messages).
  const std::string& UnfinishedPath() const { return _unfinished; }
  // Syncs and publishes the folder (see the class comment). False with `error` set: the folder keeps
  // its unfinished name, which the message gives.
  [[nodiscard]] bool Publish(std::string& error);

 private:
  int _fd = -1;
  int _parentFd = -1;
  std::string _final;
  std::string _unfinished;
  std::size_t _nameAt = 0;  // where the names in the parent folder begin in _final and _unfinished
  std::size_t _unfinishedAt = 0;
  bool _published = false;
};

// The file mode a new file gets in this process (0666 less the umask), read once per process: the tool
// never changes its umask.
mode_t ZAXNewFileMode();

// Test hook: when the environment variable ZAXBATCHCLEAN_FAULT_STEP names `step`, the process kills
// itself (SIGKILL) there, as a kill -9 at that moment would; with ZAXBATCHCLEAN_FAULT_ACTION=stop it
// stops there instead (SIGSTOP), for a test to act before it continues. Harmless when unset.
// Compiled in only when ZAX_FAULT_STEPS is 1 (the CMake option of that name, on in builds with tests);
// otherwise it does nothing.
void ZAXSafeFaultPoint(const char* step);
