// Named diagnostic trace with an environment switch and a replaceable line sink.
#include "ZAXTrace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// True when the comma-separated `list` holds `name` or "all".
bool ListNames(const char* list, const char* name) {
  if (list == nullptr) return false;
  const std::string text(list);
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t comma = text.find(',', from);
    if (comma == std::string::npos) comma = text.size();
    const std::string item = text.substr(from, comma - from);
    if (item == "all" || item == name) return true;
    from = comma + 1;
  }
  return false;
}

// Opens the trace file `path` for appending without blocking, and keeps it only when it is a regular
// file (a FIFO without a reader, a device or a folder is refused at once). Null on failure, with
// `reason` set.
std::FILE* OpenTraceFile(const char* path, std::string& reason) {
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    reason = S_ISREG(status.st_mode) ? std::strerror(errno) : "not a regular file";
    (void)::close(fd);
    return nullptr;
  }
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "a");
  if (file == nullptr) {
    reason = std::strerror(errno);
    (void)::close(fd);
  }
  return file;
}

}  // namespace

ZAXTrace::ZAXTrace(const char* name, const char* title, ZAXTraMode /*mode*/, const char* output,
                   int /*bufferSize*/) noexcept {
  std::snprintf(_name, sizeof _name, "%s", name != nullptr ? name : "");
  _toStderr = (output != nullptr && std::strcmp(output, "STDERR") == 0) ? 1 : 0;
  _active = ListNames(std::getenv("ZAX_TRACE"), _name) ? 1 : 0;
  if (_active != 0) {
    const char* path = std::getenv("ZAX_TRACE_FILE");
    if (path != nullptr && *path != '\0') {
      std::string reason;
      _file = OpenTraceFile(path, reason);
      if (_file == nullptr) {  // the lines go to the trace's own output instead
        std::fprintf(stderr, "ZAXTrace %s: cannot open trace file %s: %s\n", _name, path, reason.c_str());
      }
    }
    if (title != nullptr && *title != '\0') (void)TraPutLN(title);
  }
}

ZAXTrace::~ZAXTrace() {
  if (_file != nullptr) std::fclose(static_cast<std::FILE*>(_file));
  _file = nullptr;
}

int ZAXTrace::TraPutLN(const char* line) {
  if (_active == 0) return 0;
  const char* text = line != nullptr ? line : "";
  if (_sink != nullptr) {
    _sink(_sinkContext, text);
    return 0;
  }
  std::FILE* out = _file != nullptr ? static_cast<std::FILE*>(_file) : (_toStderr != 0 ? stderr : stdout);
  std::fputs(text, out);
  std::fputc('\n', out);
  return 0;
}

void ZAXTrace::SetLineSink(LineSink sink, void* context) noexcept {
  _sink = sink;
  _sinkContext = context;
}
