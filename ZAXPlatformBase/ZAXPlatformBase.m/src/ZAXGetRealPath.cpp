// Path resolution of the platform layer: no logical names here, a path resolves to itself.
#include "ZAXGetRealPath.h"

#include <cstring>
#include <new>

int ZAXGetRealPath(const char* path, char** resolved, int /*flags*/) {
  if (resolved == nullptr) return 1;
  *resolved = nullptr;
  if (path == nullptr) return 1;
  const std::size_t length = std::strlen(path);
  char* copy = new (std::nothrow) char[length + 1];
  if (copy == nullptr) return 1;
  std::memcpy(copy, path, length + 1);
  *resolved = copy;
  return 0;
}
