/// \file
/// The product-level query of the platform: which level of the product runs in this process.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZAXPlatformExport.h"

/// The product-level record. Callers that read it as raw bytes find the level as the 16-bit value at
/// byte offset 4 and the sub-level as the 16-bit value at byte offset 8; the layout is fixed.
struct ZAXProductLevelInfo {
  std::int32_t version;   ///< product version (the major version of this build)
  std::int16_t level;     ///< product level, at byte offset 4
  std::int16_t release;   ///< release within the level (0 here)
  std::int16_t subLevel;  ///< product sub-level, below 100, at byte offset 8
  std::int16_t hotFix;    ///< hot fix within the sub-level (0 here)
};
static_assert(offsetof(ZAXProductLevelInfo, level) == 4, "level at byte offset 4");
static_assert(offsetof(ZAXProductLevelInfo, subLevel) == 8, "sub-level at byte offset 8");
static_assert(sizeof(std::int16_t) == 2, "16-bit fields");

/// Fills `*info` with the product level of this build (its major version as level, its minor version as
/// sub-level) and answers 0. Answers 1 and writes nothing for a null `info`. (Tests can make it answer
/// other numbers through the platform's testing interface, which is not installed.)
ZAX_PLATFORM_EXPORT int ZAXGetORVEXLevelInfo(ZAXProductLevelInfo* info) noexcept;
