// Moments in time and their local-time formatting.
#include "ZAXTime.h"

ZAXTime ZAXTime::GetCurrentTime() noexcept { return ZAXTime(std::time(nullptr)); }

ZAXUnicodeString ZAXTime::ConvertToString(const char* pattern) const noexcept {
  if (pattern == nullptr) return ZAXUnicodeString();
  std::tm local{};
  if (localtime_r(&_seconds, &local) == nullptr) return ZAXUnicodeString();
  char buffer[256];
  // The pattern is the caller's by contract, so it cannot be a literal here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const std::size_t written = std::strftime(buffer, sizeof buffer, pattern, &local);
#pragma GCC diagnostic pop
  return ZAXUnicodeString(buffer, written);
}
