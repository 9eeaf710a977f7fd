// Files named from outside the library (the administrator's list, the report file, the input of
// GetGlobalStat): opened without blocking and accepted only when they are regular files, so that a
// FIFO, a device (/dev/zero, /dev/full), a folder or a socket can neither hang the process nor feed
// it without end; and read within a cap.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <streambuf>
#include <string>

namespace zax_cln_internal {

// Caps on what is read from outside files (documented in the README, "Environment variables").
inline constexpr long long kAdminListReadCap = 1LL << 20;    // the administrator's list: 1 MiB
inline constexpr long long kGlobalStatReadCap = 64LL << 20;  // GetGlobalStat's report file: 64 MiB

// Opens `path` for reading ("r") or appending ("a", created with mode 0666 less the umask as fopen
// does), without blocking on a FIFO or a device, and keeps it only when it is a regular file. Answers
// the stream (the caller fcloses it) and fills `info` (may be null) with the file's status; null on
// failure, with `reason` set to the system's message or "not a regular file".
[[nodiscard]] std::FILE* OpenRegularFile(const char* path, bool append, std::string& reason,
                                         struct stat* info = nullptr);

// Flushes and closes a stream opened for appending to `path`; when a write, the flush or the close
// failed, writes a trace warning "<where> - cannot write <path>: <reason>". Answers true when all
// went well.
bool FinishAppend(std::FILE* file, const char* path, const char* where);

// Writes the trace warning "<where> - cannot open <path>: <reason>".
void WarnCannotOpen(const char* where, const char* path, const std::string& reason);

// A read-only stream buffer over an open file that delivers at most `cap` bytes; it owns the file
// and closes it. `Capped()` tells whether the cap stopped the reading before the end of the file.
class CappedFileBuffer : public std::streambuf {
 public:
  CappedFileBuffer(std::FILE* file, long long cap) : _file(file), _left(cap) {}
  CappedFileBuffer(const CappedFileBuffer&) = delete;
  CappedFileBuffer& operator=(const CappedFileBuffer&) = delete;
  ~CappedFileBuffer() override;
  [[nodiscard]] bool Capped() const { return _capped; }

 protected:
  int_type underflow() override;

 private:
  std::FILE* _file;
  long long _left;
  bool _capped = false;
  char _buffer[1 << 14];
};

}  // namespace zax_cln_internal
