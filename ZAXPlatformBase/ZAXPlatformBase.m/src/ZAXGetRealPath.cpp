// Path resolution of the platform layer: no logical names here, a path resolves to itself.
#include "ZAXGetRealPath.h"

#include <cstring>

int ZAXGetRealPath(const char* path, char** resolved, int /*flags*/) noexcept {
  if (resolved == nullptr) return 1;
  *resolved = nullptr;
  if (path == nullptr) return 1;
  const std::size_t length = std::strlen(path);
  char* copy = new char[length + 1];  // a failed allocation is fatal
  std::memcpy(copy, path, length + 1);
  *resolved = copy;
  return 0;
}
