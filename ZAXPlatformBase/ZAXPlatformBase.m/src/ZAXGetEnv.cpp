// Access to the process environment.
#include "ZAXGetEnv.h"

#include <cstdlib>
#include <cstring>

// Reads environment variables, either as getenv's own pointer, not to be freed, or as a strdup
// copy that the caller must free.
const char* ZAXGetEnv(const char* name) noexcept {
  if (name == nullptr) return nullptr;
  return std::getenv(name);
}

int ZAXGetEnvValue(const char* name, char** value) noexcept {
  if (value == nullptr) return 1;
  *value = nullptr;
  const char* text = ZAXGetEnv(name);
  if (text == nullptr) return 1;
  *value = strdup(text);
  return *value != nullptr ? 0 : 1;
}
