// Named diagnostic trace with an environment switch and a replaceable line sink.
#include "ZAXTrace.h"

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

}  // namespace

ZAXTrace::ZAXTrace(const char* name, const char* title, ZAXTraMode /*mode*/, const char* output,
                   int /*bufferSize*/) {
  std::snprintf(_name, sizeof _name, "%s", name != nullptr ? name : "");
  _toStderr = (output != nullptr && std::strcmp(output, "STDERR") == 0) ? 1 : 0;
  _active = ListNames(std::getenv("ZAX_TRACE"), _name) ? 1 : 0;
  if (_active != 0) {
    const char* path = std::getenv("ZAX_TRACE_FILE");
    if (path != nullptr && *path != '\0') _file = std::fopen(path, "a");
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

void ZAXTrace::SetLineSink(LineSink sink, void* context) {
  _sink = sink;
  _sinkContext = context;
}
