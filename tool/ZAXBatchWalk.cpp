// A folder walk with openat and getdents64, one descriptor open per level, without the stream and
// path objects of std::filesystem (seven system calls and several allocations per folder there, four
// here).
#include "ZAXBatchWalk.h"

#include "ZAXBatchRecord.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr std::string_view kListMagic = "zaxbatchclean document list 1";
// One buffer of this size serves all levels of the walk.
constexpr std::size_t kListing = std::size_t{1} << 16;  // bytes of entries read a call

std::error_code LastError() { return {errno, std::generic_category()}; }

// Walks a folder tree depth first and appends the paths that `keep` accepts to `found`. Both are
// held by reference and must outlive the walker. Within a folder, files come in the order the
// kernel lists them, ahead of those in its subfolders; nothing is sorted here.
class Walker {
 public:
  Walker(const std::function<bool(const std::string&)>& keep, std::vector<std::string>& found)
      : keep_(keep), found_(found), buffer_(new char[kListing]) {}

  // Walks the open folder `fd` (closed here) whose path is `path`; answers the first failure.
  std::error_code Folder(int fd, std::string& path) {
    // The names are copied because the recursion reads its own entries into the same buffer. For
    // that reason no subfolder is entered before this folder's listing has ended.
    std::vector<std::string> folders;  // entered after the listing, one descriptor open a level
    std::error_code failure;
    for (;;) {
      const ssize_t n = ::getdents64(fd, buffer_.get(), kListing);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failure = LastError();
      if (n <= 0) break;
      // Entries vary in length, so each one's d_reclen leads to the next. `n` is the count of
      // bytes filled, and 0 marks the end of the folder.
      for (ssize_t at = 0; at < n && !failure;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer_.get() + at);
        at += entry->d_reclen;
        failure = Entry(fd, path, *entry, folders);
      }
      if (failure) break;
    }
    const std::size_t length = path.size();
    for (const std::string& name : folders) {
      if (failure) break;
      const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (child < 0) {
        failure = LastError();
        break;
      }
      // One path string is shared by the whole recursion: each level appends its part and cuts
      // back to its own length, after a failure too.
      path += '/';
      path += name;
      failure = Folder(child, path);
      path.resize(length);
    }
    ::close(fd);
    // Paths found before a failure stay in `found`.
    return failure;
  }

 private:
  std::error_code Entry(int fd, std::string& path, const struct dirent64& entry,
                        std::vector<std::string>& folders) {
    const char* name = entry.d_name;
    // Skips only "." and "..", which would make the walk loop or climb out; other names with a
    // leading dot are walked like the rest.
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) return {};
    unsigned char type = entry.d_type;
    struct stat info;
    if (type == DT_UNKNOWN) {  // a file system that does not say: the entry itself, links not followed
      if (::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
      type = S_ISDIR(info.st_mode)   ? DT_DIR
             : S_ISLNK(info.st_mode) ? DT_LNK
             : S_ISREG(info.st_mode) ? DT_REG
                                     : DT_FIFO;
    }
    if (type == DT_DIR) {
      folders.emplace_back(name);
      return {};
    }
    // A link to a folder is not regular, so it is dropped and cannot lead the walk into a cycle.
    if (type == DT_LNK) {  // a file or not as its target is; a target whose status fails is no file
      if (::fstatat(fd, name, &info, 0) != 0 || !S_ISREG(info.st_mode)) return {};
    } else if (type != DT_REG) {
      return {};
    }
    const std::size_t length = path.size();
    path += '/';
    path += name;
    if (keep_(path)) found_.push_back(path);
    path.resize(length);
    return {};
  }

  const std::function<bool(const std::string&)>& keep_;
  std::vector<std::string>& found_;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace

std::error_code ZAXBatchWalkFolder(const std::string& folder,
                                   const std::function<bool(const std::string& path)>& keep,
                                   std::vector<std::string>& found) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastError();
  // The names below a folder given as "docs/" are "docs/<name>": the joins add the '/' themselves.
  std::string path = folder;
  // For "/" this leaves an empty path, so that its entries become "/name" and not "//name". The
  // folder was opened under its full name before that.
  if (!path.empty() && path.back() == '/') path.pop_back();
  return Walker(keep, found).Folder(fd, path);
}

// Each entry ends with a NUL, a byte no path can contain: header, folder, count of inputs, inputs,
// documents. Only the inputs need a count, as the documents run to the end of the text.
std::string ZAXBatchDocumentListText(const ZAXBatchDocumentList& list) {
  std::string text;
  const auto entry = [&](std::string_view part) {
    text += part;
    text += '\0';
  };
  entry(kListMagic);
  entry(list.folder);
  entry(std::to_string(list.inputs.size()));
  for (const std::string& input : list.inputs) entry(input);
  for (const std::string& document : list.documents) entry(document);
  return text;
}

bool ZAXBatchReadDocumentList(const std::string& path, ZAXBatchDocumentList& list, std::string& error) {
  std::string text;
  if (!ZAXBatchReadFile(path, text, error)) return false;
  const auto invalid = [&](const char* why) {
    error = "'" + path + "' is not a document list of zaxbatchclean (" + why + ")";
    return false;
  };
  // An empty file passes this test and is refused below for its missing header. For other texts
  // the closing NUL guarantees that each find in the loop succeeds.
  if (!text.empty() && text.back() != '\0') return invalid("its last entry is cut short");
  std::vector<std::string_view> entries;
  for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\0', start);
    entries.emplace_back(text.data() + start, end - start);
  }
  if (entries.size() < 3 || entries[0] != kListMagic) return invalid("no list header");
  std::size_t inputs = 0;
  for (const char c : entries[2]) {
    // Testing `inputs` before it is multiplied stops a long row of digits before it can overflow.
    if (c < '0' || c > '9' || inputs > entries.size()) return invalid("a bad count of paths");
    inputs = inputs * 10 + static_cast<std::size_t>(c - '0');
  }
  // With 5 entries, a count of 2 fits exactly and leaves no documents, while 3 is refused. This
  // keeps the iterators below within the vector.
  if (entries[2].empty() || 3 + inputs > entries.size()) return invalid("a bad count of paths");
  // `list` is changed only after all checks have passed; the views into `text` are copied here.
  list.folder = std::string(entries[1]);
  list.inputs.assign(entries.begin() + 3, entries.begin() + 3 + static_cast<std::ptrdiff_t>(inputs));
  list.documents.assign(entries.begin() + 3 + static_cast<std::ptrdiff_t>(inputs), entries.end());
  return true;
}

bool ZAXBatchWriteDocumentList(const std::string& path, const ZAXBatchDocumentList& list, std::string& error,
                               bool* taken) {
  const std::string text = ZAXBatchDocumentListText(list);
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  // The temporary file lies beside the target, because a rename cannot cross file systems.
  std::string temporary = path + ".zaxlist-XXXXXX";
  // `fd` tells what to clean up: an open descriptor is closed and the file removed, -1 means
  // already closed, -2 that no temporary file was made. The message is built first, as close and
  // unlink may change errno.
  const auto failed = [&](const char* what, int fd) {
    error = std::string("cannot ") + what + " document list '" + path + "': " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    if (fd != -2) ::unlink(temporary.c_str());
    return false;
  };
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return failed("write", -2);
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so one is supplied for the message.
      if (n == 0) errno = EIO;
      return failed("write", fd);
    }
    done += static_cast<std::size_t>(n);
  }
  // The contents reach the disk before the rename, so that a crash cannot leave the final name on
  // an incomplete list.
  if (::fsync(fd) != 0) return failed("write", fd);
  if (::close(fd) != 0) return failed("write", -1);
  // RENAME_NOREPLACE makes the test for an existing list and the rename one atomic step, so of two
  // writers only one gets the name.
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
    // `taken` is only ever set to true here; the caller must initialise it.
    if (errno == EEXIST && taken != nullptr) *taken = true;
    return failed(errno == EEXIST ? "replace existing" : "write", -1);
  }
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Syncing the folder makes the new name itself durable. If that fails the answer is false, yet
  // the list is already in place and stays there.
  const bool synced = dir >= 0 && ::fsync(dir) == 0;
  if (dir >= 0) ::close(dir);
  if (!synced) {
    error = "cannot make document list '" + path + "' durable: " + std::strerror(errno);
    return false;
  }
  return true;
}
