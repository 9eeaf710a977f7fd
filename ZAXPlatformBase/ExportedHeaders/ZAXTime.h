/// \file
/// A moment in time, with its local-time formatting.
#pragma once

#include <ctime>

#include "ZAXPlatformExport.h"
#include "ZAXUnicodeString.h"

/// A moment in time, as seconds since the epoch.
class ZAX_PLATFORM_EXPORT ZAXTime {
 public:
  /// The current moment.
  static ZAXTime GetCurrentTime() noexcept;
  /// The moment `seconds` after the epoch.
  explicit ZAXTime(std::time_t seconds = 0) noexcept : _seconds(seconds) {}

  /// The moment in local time formatted with a strftime pattern (for example `"%B %d %Y"`); the result is
  /// bounded to 255 bytes and empty when the pattern yields nothing.
  ZAXUnicodeString ConvertToString(const char* pattern) const noexcept;
  /// The seconds since the epoch.
  std::time_t GetSeconds() const noexcept { return _seconds; }

 private:
  std::time_t _seconds;
};
