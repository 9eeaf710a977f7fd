// Outside files opened without blocking, regular files only (see ZAXOutsideFile.h).
#include "ZAXOutsideFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CheckRepTrace.h"

namespace zax_cln_internal {

std::FILE* OpenRegularFile(const char* path, bool append, std::string& reason, struct stat* info) {
  reason.clear();
  if (path == nullptr || *path == '\0') {
    reason = std::strerror(ENOENT);
    return nullptr;
  }
  // O_NONBLOCK: opening a FIFO without a writer (or reader) answers at once instead of waiting.
  const int flags = (append ? O_WRONLY | O_APPEND | O_CREAT : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int fd = ::open(path, flags, 0666);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    reason = std::strerror(errno);
    (void)::close(fd);
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) {
    reason = "not a regular file";
    (void)::close(fd);
    return nullptr;
  }
  // A regular file never blocks; the flag is dropped so that the stream sees ordinary semantics.
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, append ? "a" : "r");
  if (file == nullptr) {
    reason = std::strerror(errno);
    (void)::close(fd);
    return nullptr;
  }
  if (info != nullptr) *info = status;
  return file;
}

bool FinishAppend(std::FILE* file, const char* path, const char* where) {
  errno = 0;
  bool ok = std::fflush(file) == 0 && std::ferror(file) == 0;
  int error = ok ? 0 : errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ZAX_CHKREP_TRACE(Warning, "%s - cannot write %s: %s", where, path,
                     error != 0 ? std::strerror(error) : "write error");
  }
  return ok;
}

void WarnCannotOpen(const char* where, const char* path, const std::string& reason) {
  ZAX_CHKREP_TRACE(Warning, "%s - cannot open %s: %s", where, path != nullptr ? path : "", reason.c_str());
}

CappedFileBuffer::~CappedFileBuffer() {
  if (_file != nullptr) (void)std::fclose(_file);
}

CappedFileBuffer::int_type CappedFileBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (_file == nullptr || _left <= 0) {
    // At the cap: there is more only if the file still has a byte to give.
    if (_file != nullptr && !_capped && std::fgetc(_file) != EOF) _capped = true;
    return traits_type::eof();
  }
  const std::size_t want =
      _left < static_cast<long long>(sizeof _buffer) ? static_cast<std::size_t>(_left) : sizeof _buffer;
  const std::size_t got = std::fread(_buffer, 1, want, _file);
  if (got == 0) return traits_type::eof();
  _left -= static_cast<long long>(got);
  setg(_buffer, _buffer, _buffer + got);
  return traits_type::to_int_type(*gptr());
}

}  // namespace zax_cln_internal
