// Data-safe file operations of the batch tool.
#include "ZAXSafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A uniquely named new file beside `path` ("<folder>/.<name>.<tag>-XXXXXX"); answers its descriptor
// (the caller closes it) and fills `made`, or -1 with `error` set.
int MakeTemporary(const std::string& path, const char* tag, std::string& made, std::string& error) {
  std::string pattern = FolderOf(path) + "/." + NameOf(path) + "." + tag + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = Reason("cannot create a temporary file in '" + FolderOf(path) + "'");
    return -1;
  }
  made = name.data();
  return fd;
}

// Like MakeTemporary, but the new file is created with `mode` (less the umask, as any new file), so
// that no mode change is needed afterwards; six characters of mkstemp's alphabet, drawn anew on a clash.
// With `folderFd` (a descriptor of the folder of `path`, else AT_FDCWD) the file is created relative
// to it; `nameAt` receives where its name in that folder begins in `made`.
int MakeTemporaryWithMode(const std::string& path, const char* tag, mode_t mode, std::string& made,
                          std::string& error, int folderFd = AT_FDCWD, std::size_t* nameAt = nullptr) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local unsigned long long state = 0;  // per thread: the merge writes outputs on threads
  if (state == 0) {
    state = (static_cast<unsigned long long>(getpid()) << 32) ^
            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&made)) ^
            static_cast<unsigned long long>(std::time(nullptr)) ^ 0x9E3779B97F4A7C15ULL;
  }
  // "<folder>/.<name>.<tag>-" with the six characters after it, built once in place.
  const std::size_t slash = path.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string name;
  name.reserve(path.size() + std::strlen(tag) + 12);
  if (slash == std::string::npos) {
    name.append("./");
  } else {
    name.append(path, 0, nameStart);
  }
  const std::size_t relative = name.size();
  name.append(".").append(path, nameStart, std::string::npos).append(".").append(tag).append("-");
  const std::size_t stem = name.size();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    name.resize(stem);
    for (int i = 0; i < 6; ++i) {
      state ^= state << 13;  // xorshift64: names need to differ, not to be secret (O_EXCL guards)
      state ^= state >> 7;
      state ^= state << 17;
      name += kAlphabet[state % (sizeof kAlphabet - 1)];
    }
    const char* at = folderFd == AT_FDCWD ? name.c_str() : name.c_str() + relative;
    const int fd = openat(folderFd, at, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      made = std::move(name);
      if (nameAt != nullptr) *nameAt = relative;
      return fd;
    }
    if (errno != EEXIST) break;
  }
  error = Reason("cannot create a temporary file in '" + FolderOf(path) + "'");
  return -1;
}

bool SyncFolder(const std::string& path, std::string& error) {
  const std::string folder = FolderOf(path);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = Reason("cannot open folder '" + folder + "'");
    return false;
  }
  const bool ok = fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync a folder
  if (!ok) error = Reason("cannot sync folder '" + folder + "'");
  close(fd);
  return ok;
}

bool WriteFd(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes the `count` pieces of `parts`, end to end, with as few calls as the system allows; false with
// errno set.
bool WriteFdParts(int fd, const std::string_view* parts, std::size_t count) {
  constexpr std::size_t kAtOnce = 16;
  iovec pending[kAtOnce];
  std::size_t next = 0;  // the first piece not yet in `pending`
  std::size_t used = 0;  // pieces in `pending`, the first one possibly begun
  std::size_t first = 0;
  for (;;) {
    for (; next < count && used < kAtOnce; ++next) {
      if (parts[next].empty()) continue;
      pending[used].iov_base = const_cast<char*>(parts[next].data());  // writev only reads
      pending[used].iov_len = parts[next].size();
      ++used;
    }
    if (first == used) return true;  // everything written
    const ssize_t n = writev(fd, pending + first, static_cast<int>(used - first));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    auto left = static_cast<std::size_t>(n);
    while (first < used && left >= pending[first].iov_len) left -= pending[first++].iov_len;
    if (first < used) {
      pending[first].iov_base = static_cast<char*>(pending[first].iov_base) + left;
      pending[first].iov_len -= left;
    }
    if (first == used) first = used = 0;  // room for the next pieces
  }
}

// Writes the `count` pieces of `parts` into `fd`, syncs it when `sync`, and closes it. False with errno
// set to the first failure's reason (the descriptor is closed either way).
bool WriteAndClose(int fd, const std::string_view* parts, std::size_t count, bool sync) {
  bool ok = WriteFdParts(fd, parts, count);
  if (ok && sync) ok = fsync(fd) == 0;
  const int saved = errno;
  if (close(fd) != 0 && ok) return false;
  errno = saved;
  return ok;
}

// Copies `from` into the new file `fd`; false with errno set.
bool CopyInto(const std::string& from, int fd) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (n == 0) {
      close(in);
      return true;
    }
    if (!WriteFd(fd, std::string(buffer, static_cast<std::size_t>(n)))) break;
  }
  const int saved = errno;
  close(in);
  errno = saved;
  return false;
}

// Renames `from` to `to` unless `to` exists; false with errno set (EEXIST when it does). Where the
// file system has no such rename (FUSE answers EINVAL), an existence check and a plain rename: only
// the holder of the document's lock makes its backups, so no save of ours races it there.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat info {};
  if (lstat(to.c_str(), &info) == 0) {
    errno = EEXIST;
    return false;
  }
  return rename(from.c_str(), to.c_str()) == 0;
}

enum CopyResult { kCopied, kTaken, kFailed };

// The backup `name` of `resolved` where the file system has no hard links: a synced copy in a
// temporary file (locked while it lives, as a save's is), renamed to `name` without replacing
// anything. kTaken: `name` exists; kFailed: `result.error` says why. Nothing is left behind on failure.
CopyResult CopyBackup(const std::string& resolved, const std::string& name, ZAXSafeSaveResult& result) {
  std::string temporary, error;
  const int fd = MakeTemporary(resolved, "zaxbak", temporary, error);
  if (fd < 0) {
    result.error = error;
    return kFailed;
  }
  (void)flock(fd, LOCK_EX | LOCK_NB);  // a file system without locks still gets its backup
  const bool copied = CopyInto(resolved, fd) && fsync(fd) == 0;
  int saved = errno;
  ZAXSafeFaultPoint("backup-copied");
  bool renamed = false;
  if (copied) {
    renamed = RenameNoReplace(temporary, name);
    saved = errno;
  }
  close(fd);  // the lock goes with the last descriptor, once the file has its final name
  if (renamed) return kCopied;
  unlink(temporary.c_str());
  if (copied && saved == EEXIST) return kTaken;
  errno = saved;
  result.error = Reason("cannot keep a backup '" + name + "'");
  return kFailed;
}

// Turns the original into a backup without overwriting any: a hard link to the original (no copy),
// or, where the file system has no hard links, a synced copy renamed without replacing anything.
bool MakeBackup(const std::string& resolved, const struct stat& original, ZAXSafeSaveResult& result) {
  // A backup that already is the original (a save killed after its backup step) serves again.
  const std::vector<std::string> existing = ZAXSafeBackupsOf(resolved);
  for (const std::string& backup : existing) {
    ZAXFileIdentity identity;
    if (ZAXFileIdentityOf(backup, identity) && identity.device == original.st_dev &&
        identity.inode == original.st_ino) {
      result.backupPath = backup;
      return true;
    }
  }
  for (int n = 0; n < 100000; ++n) {
    const std::string name = resolved + ".bak" + (n == 0 ? "" : "." + std::to_string(n));
    ZAXSafeFaultPoint("backup-start");
    if (link(resolved.c_str(), name.c_str()) == 0) {
      // The link names whatever the path holds now: a file another program put there is no backup.
      ZAXFileIdentity made;
      if (!ZAXFileIdentityOf(name, made) || made.device != original.st_dev || made.inode != original.st_ino) {
        unlink(name.c_str());
        result.error = "'" + resolved + "' was replaced by another program during the run; not saved";
        return false;
      }
      result.backupPath = name;
    } else if (errno == EEXIST) {
      continue;
    } else if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK || errno == ENOSYS ||
               errno == EXDEV) {
      const CopyResult copied = CopyBackup(resolved, name, result);
      if (copied == kTaken) continue;
      if (copied == kFailed) return false;
      result.backupPath = name;
    } else {
      result.error = Reason("cannot keep a backup '" + name + "'");
      return false;
    }
    ZAXSafeFaultPoint("backup-made");
    if (n != 0) {
      result.note = "kept the first backup '" + resolved + ".bak'; this run's original is '" + name + "'";
    }
    return true;
  }
  result.error = "cannot keep a backup of '" + resolved + "': too many backups";
  return false;
}

// Gives the new file the original's owner, group and mode; false with `error` set.
bool KeepOwnerAndMode(int fd, const std::string& temporary, const struct stat& original, std::string& error) {
  struct stat made {};
  if (fstat(fd, &made) != 0) {
    error = Reason("cannot read '" + temporary + "'");
    return false;
  }
  if ((made.st_uid != original.st_uid || made.st_gid != original.st_gid) &&
      fchown(fd, original.st_uid, original.st_gid) != 0) {
    error = Reason("cannot give the new file the document's owner and group");
    return false;
  }
  // A file system without modes (FAT) cannot change one, but has the same for every file.
  if ((made.st_mode & 07777) != (original.st_mode & 07777) && fchmod(fd, original.st_mode & 07777) != 0) {
    error = Reason("cannot give the new file the document's mode");
    return false;
  }
  return true;
}

}  // namespace

void ZAXSafeFaultPoint(const char* step) {
#if ZAX_FAULT_STEPS
  static const char* wanted = std::getenv("ZAXBATCHCLEAN_FAULT_STEP");
  static const char* action = std::getenv("ZAXBATCHCLEAN_FAULT_ACTION");
  if (wanted == nullptr || std::strcmp(wanted, step) != 0) return;
  // "stop": the process stops there (SIGSTOP) until it is continued, for a test to act meanwhile.
  kill(getpid(), action != nullptr && std::strcmp(action, "stop") == 0 ? SIGSTOP : SIGKILL);
#else
  (void)step;  // a build without the test hook: the variable is ignored
#endif
}

bool ZAXFileIdentityOf(const std::string& path, ZAXFileIdentity& identity) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  identity.device = info.st_dev;
  identity.inode = info.st_ino;
  return true;
}

std::string ZAXSafeResolve(const std::string& path, std::string& error) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    error = Reason("cannot resolve '" + path + "'");
    return "";
  }
  std::string result = resolved;
  std::free(resolved);
  return result;
}

std::vector<std::string> ZAXSafeBackupsOf(const std::string& resolved) {
  std::vector<std::string> backups;
  struct stat info {};
  if (lstat((resolved + ".bak").c_str(), &info) == 0) backups.push_back(resolved + ".bak");
  for (int n = 1; n < 100000; ++n) {
    const std::string name = resolved + ".bak." + std::to_string(n);
    if (lstat(name.c_str(), &info) != 0) break;
    backups.push_back(name);
  }
  return backups;
}

bool ZAXSafeHasOtherHardLinks(const std::string& resolved, std::string& why) {
  struct stat info {};
  if (stat(resolved.c_str(), &info) != 0 || info.st_nlink <= 1) return false;
  nlink_t ours = 1;
  for (const std::string& backup : ZAXSafeBackupsOf(resolved)) {
    ZAXFileIdentity identity;
    if (ZAXFileIdentityOf(backup, identity) && identity.device == info.st_dev &&
        identity.inode == info.st_ino)
      ++ours;
  }
  if (info.st_nlink <= ours) return false;
  why = "'" + resolved + "' has " + std::to_string(info.st_nlink - ours) +
        " other hard link(s): saving would give it a new file and leave the other names on the original "
        "(--allow-hard-links saves it all the same)";
  return true;
}

namespace {

// The locks this process holds, so that a save can move the lock of its document onto the new file.
std::vector<ZAXDocumentLock*>& HeldLocks() {
  static std::vector<ZAXDocumentLock*> held;
  return held;
}

// Whether `name` is a save's temporary file of the document named `document`: "." + document +
// ".zaxsave-" (the new content) or ".zaxbak-" (a backup's copy, without hard links) and six
// characters of mkstemp's alphabet.
bool IsSaveLeftoverName(const std::string& name, const std::string& document) {
  std::string prefix = "." + document + ".zaxsave-";
  if (name.compare(0, prefix.size(), prefix) != 0) prefix = "." + document + ".zaxbak-";
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

}  // namespace

ZAXDocumentLock::~ZAXDocumentLock() {
  if (_fd >= 0) close(_fd);  // closing the descriptor releases the lock
  std::erase(HeldLocks(), this);
}

ZAXDocumentLock* ZAXDocumentLock::HeldFor(const std::string& resolved) {
  for (ZAXDocumentLock* lock : HeldLocks()) {
    if (lock->_fd >= 0 && lock->_resolved == resolved) return lock;
  }
  return nullptr;
}

void ZAXDocumentLock::MoveTo(int fd) {
  if (_fd >= 0) close(_fd);
  _fd = fd;
}

ZAXDocumentLock::Result ZAXDocumentLock::Acquire(const std::string& resolved, std::string& error) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int fd = open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      error = Reason("cannot open '" + resolved + "'");
      return kError;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const bool busy = errno == EWOULDBLOCK;
      error = busy ? "'" + resolved + "' is being cleaned by another process"
                   : Reason("cannot lock '" + resolved + "'");
      close(fd);
      return busy ? kBusy : kError;
    }
    // Another process may have replaced the document between the open and the lock: lock the new file.
    struct stat held {
    }, now{};
    if (fstat(fd, &held) == 0 && stat(resolved.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
        held.st_ino == now.st_ino) {
      if (_fd >= 0) close(_fd);
      _fd = fd;
      _resolved = resolved;
      if (std::find(HeldLocks().begin(), HeldLocks().end(), this) == HeldLocks().end())
        HeldLocks().push_back(this);
      return kLocked;
    }
    close(fd);
  }
  error = "'" + resolved + "' keeps changing: not locked";
  return kError;
}

namespace {

// The names of `folder` that may be a save's leftovers (hidden, with ".zaxsave-" or ".zaxbak-"), read
// from one listing of the folder per process: a run claims the documents of a folder one after the
// other, and a listing per document made a folder of 20,000 documents take minutes instead of seconds.
// A leftover that appears after the listing (a save of another process killed meanwhile) is not seen,
// which only leaves it for a later run.
std::vector<std::string> LeftoverCandidatesIn(const std::string& folder) {
  static std::mutex mutex;
  static std::unordered_map<std::string, std::vector<std::string>> byFolder;
  const std::lock_guard<std::mutex> guard(mutex);
  const auto known = byFolder.find(folder);
  if (known != byFolder.end()) return known->second;
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return {};  // not kept: a later claim may list it
  std::vector<std::string>& names = byFolder[folder];
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name.size() > 1 && name[0] == '.' &&
        (name.find(".zaxsave-") != std::string_view::npos || name.find(".zaxbak-") != std::string_view::npos))
      names.emplace_back(name);
  }
  closedir(listing);
  return names;
}

}  // namespace

void ZAXSafeRemoveSaveLeftovers(const std::string& resolved, std::vector<std::string>& notes) {
  const std::string folder = FolderOf(resolved), document = NameOf(resolved);
  std::vector<std::string> found;
  for (const std::string& name : LeftoverCandidatesIn(folder)) {
    if (IsSaveLeftoverName(name, document)) found.push_back(name);
  }
  if (found.empty()) return;
  std::vector<ZAXFileIdentity> keep;  // the document and its backups
  ZAXFileIdentity identity;
  if (ZAXFileIdentityOf(resolved, identity)) keep.push_back(identity);
  for (const std::string& backup : ZAXSafeBackupsOf(resolved)) {
    if (ZAXFileIdentityOf(backup, identity)) keep.push_back(identity);
  }
  for (const std::string& name : found) {
    const std::string path = folder + "/" + name;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;  // gone meanwhile, or a symbolic link: not ours
    struct stat info {};
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const ZAXFileIdentity leftover{info.st_dev, info.st_ino};
    if (!regular || std::find(keep.begin(), keep.end(), leftover) != keep.end()) {
      close(fd);
      continue;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      notes.push_back("kept '" + path + "': a live process is writing it");
      close(fd);
      continue;
    }
    // Still the file checked (not renamed or replaced meanwhile), then removed while locked.
    struct stat now {};
    if (lstat(path.c_str(), &now) == 0 && now.st_dev == info.st_dev && now.st_ino == info.st_ino &&
        unlink(path.c_str()) == 0) {
      notes.push_back("removed '" + path + "', the temporary file of an interrupted save");
    }
    close(fd);
  }
}

ZAXSafeSaveResult ZAXSafeSave(const std::string& path, const ZAXSafeWriter& writer,
                              const ZAXSafeSaveOptions& options) {
  ZAXSafeSaveResult result;
  const std::string resolved = ZAXSafeResolve(path, result.error);
  if (resolved.empty()) return result;
  struct stat original {};
  if (stat(resolved.c_str(), &original) != 0) {
    result.error = Reason("cannot read '" + resolved + "'");
    return result;
  }
  if (!S_ISREG(original.st_mode)) {
    result.error = "'" + resolved + "' is not a regular file";
    return result;
  }
  std::string why;
  if (!options.allowHardLinks && ZAXSafeHasOtherHardLinks(resolved, why)) {
    result.error = why;
    return result;
  }
  std::string temporary;
  const int fd = MakeTemporary(resolved, "zaxsave", temporary, result.error);
  if (fd < 0) return result;
  // The temporary file is locked from its creation until it is the document (the lock then moves to
  // the document's lock) or gone: a run that finds it beside a document it holds knows it is no
  // leftover while the lock is held.
  int lockFd = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
  if (lockFd >= 0 && flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
    close(lockFd);
    lockFd = -1;
  }
  struct LockCloser {
    int& fd;
    ~LockCloser() {
      if (fd >= 0) close(fd);
    }
  } lockCloser{lockFd};
  ZAXSafeFaultPoint("temp-created");
  auto fail = [&](const std::string& error) {
    result.error = error;
    close(fd);
    unlink(temporary.c_str());
    return result;
  };
  std::string error;
  if (!writer(temporary, error)) return fail(error);
  ZAXSafeFaultPoint("temp-written");
  struct stat written {};
  if (fstat(fd, &written) != 0) return fail(Reason("cannot read '" + temporary + "'"));
  if (options.maxBytes != 0 && static_cast<unsigned long long>(written.st_size) > options.maxBytes) {
    return fail("the saved document would be " + std::to_string(written.st_size) +
                " bytes, more than the loader's limit of " + std::to_string(options.maxBytes) +
                " bytes; the document is kept as it was");
  }
  if (!KeepOwnerAndMode(fd, temporary, original, error)) return fail(error);
  if (fsync(fd) != 0) return fail(Reason("cannot write '" + temporary + "'"));
  if (close(fd) != 0) {
    result.error = Reason("cannot write '" + temporary + "'");
    unlink(temporary.c_str());
    return result;
  }
  ZAXSafeFaultPoint("temp-synced");
  auto drop = [&](const std::string& message) {
    result.error = message;
    unlink(temporary.c_str());
    return result;
  };
  // A document replaced by another program since it was read is neither backed up nor overwritten.
  auto replaced = [&]() {
    struct stat now {};
    return stat(resolved.c_str(), &now) != 0 || now.st_dev != original.st_dev ||
           now.st_ino != original.st_ino;
  };
  const std::string replacedError =
      "'" + resolved + "' was replaced by another program during the run; not saved";
  if (replaced()) return drop(replacedError);
  if (options.backup && (!MakeBackup(resolved, original, result) || !SyncFolder(resolved, result.error)))
    return drop(result.error);
  if (replaced()) return drop(replacedError);  // the backup made holds the original: it stays
  if (rename(temporary.c_str(), resolved.c_str()) != 0)
    return drop(Reason("cannot replace '" + resolved + "'"));
  ZAXSafeFaultPoint("renamed");
  result.saved = true;
  if (ZAXDocumentLock* lock = ZAXDocumentLock::HeldFor(resolved); lock != nullptr && lockFd >= 0) {
    lock->MoveTo(lockFd);  // the new document is locked already: no moment without the lock
    lockFd = -1;
  }
  if (!SyncFolder(resolved, error)) {
    result.note += (result.note.empty() ? "" : "; ") + error;
  }
  ZAXSafeFaultPoint("folder-synced");
  return result;
}

mode_t ZAXNewFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

bool ZAXSyncOutputFolder(const std::string& folder, std::string& error) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = Reason("cannot open folder '" + folder + "'");
    return false;
  }
  ZAXSafeFaultPoint("outputs-before-sync");
  bool ok = syncfs(fd) == 0;
  if (!ok) error = Reason("cannot write the outputs in '" + folder + "' to disk");
  if (ok && fsync(fd) != 0 && errno != EINVAL) {  // some file systems cannot sync a folder
    ok = false;
    error = Reason("cannot sync folder '" + folder + "'");
  }
  close(fd);
  return ok;
}

ZAXOutputFile::~ZAXOutputFile() {
  if (_pending && !_direct) unlink(_write.c_str());
}

bool ZAXOutputFile::Prepare(const std::string& path, std::string& error, bool deferSync) {
  struct stat info {};
  _final = path;
  _deferSync = deferSync;
  mode_t mode = ZAXNewFileMode();
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      error = "is a folder";
      return false;
    }
    if (!S_ISREG(info.st_mode)) {
      const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) {
        error = std::strerror(errno);
        return false;
      }
      close(fd);
      _direct = true;
      _write = path;
      _pending = true;
      return true;
    }
    _replaces = true;
    mode = info.st_mode & 07777;  // the mode of the output it replaces
    std::string ignored;
    const std::string resolved = ZAXSafeResolve(path, ignored);
    if (!resolved.empty()) _final = resolved;  // a link to an output is kept; its target is written
  }
  // Created with the mode it keeps (mkstemp's 0600 would hide a new output from the other users).
  const int fd = MakeTemporaryWithMode(_final, "zaxout", mode, _write, error);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // The umask may have taken bits of a replaced output's mode away: give them back.
  if (_replaces && (mode & ~ZAXNewFileMode() & 0777) != 0) (void)fchmod(fd, mode);
  close(fd);
  _pending = true;
  return true;
}

void ZAXOutputFile::PlanNewInUnfinishedFolder(const std::string& path, int folderFd) {
  PlanNew(path, folderFd);
  _createFinal = true;
}

void ZAXOutputFile::PlanNew(const std::string& path, int folderFd) {
  _final = path;
  _deferSync = true;
  _planned = true;
  _folderFd = folderFd;
  const std::size_t slash = path.find_last_of('/');
  _nameAt = slash == std::string::npos ? 0 : slash + 1;
}

bool ZAXOutputFile::WriteAndCommit(const std::string& text, std::string& error) {
  const std::string_view whole(text);
  return WritePartsAndCommit(&whole, 1, error);
}

bool ZAXOutputFile::WritePartsAndCommit(const std::string_view* parts, std::size_t count,
                                        std::string& error) {
  if (_createFinal && _planned) return CreateFinalAndWrite(parts, count, error);
  int fd = -1;
  if (_planned) {
    // Made now with the mode of a new file, and written through the descriptor that made it.
    std::string ignored;  // the message names the output, not its temporary file
    fd = MakeTemporaryWithMode(_final, "zaxout", ZAXNewFileMode(), _write, ignored, _folderFd, &_writeAt);
    if (fd < 0) {
      error = Reason("cannot write '" + _final + "'");
      return false;
    }
    _planned = false;
    _pending = true;
  } else {
    fd = open(_write.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  }
  if (fd < 0) {
    error = Reason("cannot write '" + _final + "'");
    return false;
  }
  if (!WriteAndClose(fd, parts, count, !_direct && !(_deferSync && !_replaces))) {
    error = Reason("cannot write '" + _final + "'");
    return false;
  }
  return Commit(error);
}

bool ZAXOutputFile::CreateFinalAndWrite(const std::string_view* parts, std::size_t count,
                                        std::string& error) {
  const char* name = _final.c_str() + _nameAt;
  const int fd = openat(_folderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ZAXNewFileMode());
  if (fd < 0) {
    error = Reason("cannot write '" + _final + "'");
    return false;
  }
  _planned = false;
  if (!WriteAndClose(fd, parts, count, false)) {
    error = Reason("cannot write '" + _final + "'");
    (void)unlinkat(_folderFd, name, 0);  // this run's own file, made above: no short report stays
    return false;
  }
  _syncDeferred = true;
  ZAXSafeFaultPoint("output-new-created");
  return true;
}

bool ZAXOutputFile::Commit(std::string& error) {
  if (!_pending) return true;
  if (_direct) {
    _pending = false;
    return true;
  }
  if (_deferSync && !_replaces) {
    // A new file: it takes the final name only if that is still free, else it replaces what came there.
    const bool relative = _folderFd != AT_FDCWD;
    if (renameat2(_folderFd, _write.c_str() + (relative ? _writeAt : 0), _folderFd,
                  _final.c_str() + (relative ? _nameAt : 0), RENAME_NOREPLACE) == 0) {
      _pending = false;
      _syncDeferred = true;
      ZAXSafeFaultPoint("output-new-renamed");
      return true;
    }
    if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) {
      error = Reason("cannot write '" + _final + "'");
      return false;
    }
  }
  return CommitReplacing(error);
}

bool ZAXOutputFile::CommitReplacing(std::string& error) {
  const int fd = open(_write.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0) {
    error = Reason("cannot write '" + _final + "'");
    if (fd >= 0) close(fd);
    return false;
  }
  close(fd);
  ZAXSafeFaultPoint("output-synced");
  if (rename(_write.c_str(), _final.c_str()) != 0) {
    error = Reason("cannot write '" + _final + "'");
    return false;
  }
  _pending = false;
  return SyncFolder(_final, error);
}

namespace {

// Six characters of mkstemp's alphabet appended to `name`, different on every call of the process.
void AppendUniqueCharacters(std::string& name) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local unsigned long long state = 0;
  if (state == 0) {
    state = (static_cast<unsigned long long>(getpid()) << 32) ^
            static_cast<unsigned long long>(std::time(nullptr)) ^
            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&name)) ^ 0xD1B54A32D192ED03ULL;
  }
  for (int i = 0; i < 6; ++i) {
    state ^= state << 13;  // xorshift64: names need to differ, not to be secret (mkdir guards)
    state ^= state >> 7;
    state ^= state << 17;
    name += kAlphabet[state % (sizeof kAlphabet - 1)];
  }
}

// Makes a new folder "<stem>XXXXXX" relative to `parentFd` (`name` gets its name there). False with
// errno set.
bool MakeUniqueFolder(int parentFd, const std::string& stem, std::string& name) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    name = stem;
    AppendUniqueCharacters(name);
    if (mkdirat(parentFd, name.c_str(), 0777) == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

ZAXUnfinishedFolder::~ZAXUnfinishedFolder() {
  if (_fd >= 0) close(_fd);
  if (_parentFd < 0) return;
  // Never published: removed only when empty (rmdir refuses a folder holding a report).
  if (!_published) (void)unlinkat(_parentFd, _unfinished.c_str() + _unfinishedAt, AT_REMOVEDIR);
  close(_parentFd);
}

ZAXUnfinishedFolder::OpenResult ZAXUnfinishedFolder::Open(const std::string& finalPath, std::string& error) {
  _final = finalPath;
  while (_final.size() > 1 && _final.back() == '/') _final.pop_back();  // "out/" names the folder "out"
  const std::string parent = FolderOf(_final);
  _nameAt = _final.find_last_of('/') == std::string::npos ? 0 : _final.find_last_of('/') + 1;
  const std::string_view last = std::string_view(_final).substr(_nameAt);
  if (last.empty() || last == "." || last == ".." || last == "/") return kUnsupported;  // not a new name
  _parentFd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (_parentFd < 0) {
    error = Reason("cannot open folder '" + parent + "'");
    return kFailed;
  }
  // Made under one unfinished name and moved to another without replacing: this proves that the file
  // system can publish the folder that way at the end (else the caller makes a plain folder).
  const std::string stem = "." + _final.substr(_nameAt) + ".partial-";
  std::string first, name;
  if (!MakeUniqueFolder(_parentFd, stem, first)) {
    // A final name too long for its unfinished form can still be made as a plain folder.
    if (errno == ENAMETOOLONG) return kUnsupported;
    error = Reason("cannot create output folder '" + _final + "'");
    return kFailed;
  }
  bool moved = false;
  for (int attempt = 0; attempt < 1000 && !moved; ++attempt) {
    name = stem;
    AppendUniqueCharacters(name);
    moved = renameat2(_parentFd, first.c_str(), _parentFd, name.c_str(), RENAME_NOREPLACE) == 0;
    if (!moved && errno != EEXIST) break;
  }
  if (!moved) {
    const bool unsupported = errno == EINVAL || errno == ENOSYS;
    error = Reason("cannot create output folder '" + _final + "'");
    (void)unlinkat(_parentFd, first.c_str(), AT_REMOVEDIR);
    return unsupported ? kUnsupported : kFailed;
  }
  _unfinished = _final.substr(0, _nameAt) + name;
  _unfinishedAt = _nameAt;
  _fd = openat(_parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (_fd < 0) {
    error = Reason("cannot open output folder '" + _unfinished + "'");
    return kFailed;
  }
  return kMade;
}

bool ZAXUnfinishedFolder::Publish(std::string& error) {
  ZAXSafeFaultPoint("outputs-before-sync");
  if (syncfs(_fd) != 0) {
    error = Reason("cannot write the outputs in '" + _unfinished + "' to disk") + "; they are in '" +
            _unfinished + "'";
    return false;
  }
  if (fsync(_fd) != 0 && errno != EINVAL) {  // some file systems cannot sync a folder
    error = Reason("cannot sync folder '" + _unfinished + "'");
    return false;
  }
  ZAXSafeFaultPoint("outputs-before-publish");
  if (renameat2(_parentFd, _unfinished.c_str() + _unfinishedAt, _parentFd, _final.c_str() + _nameAt,
                RENAME_NOREPLACE) != 0) {
    const bool taken = errno == EEXIST || errno == ENOTEMPTY;
    error = taken ? "cannot publish output folder '" + _final +
                        "': another program made it during the run; nothing was replaced, and this run's "
                        "reports are kept in '" +
                        _unfinished + "'"
                  : Reason("cannot publish output folder '" + _final + "'") +
                        "; this run's reports are kept in '" + _unfinished + "'";
    _published = false;
    return false;
  }
  _published = true;
  ZAXSafeFaultPoint("output-folder-published");
  if (fsync(_parentFd) != 0 && errno != EINVAL) {
    error = Reason("cannot sync folder '" + FolderOf(_final) + "'");
    return false;
  }
  return true;
}
