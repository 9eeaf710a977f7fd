/// \file
/// 1-based collection of untyped pointers; the collection never owns what they point to.
#pragma once

#include "ZAXCollec.h"

/// 1-based list of untyped pointers; it never owns what they point to.
class ZAX_PLATFORM_EXPORT ZAXRawCollPV : public ZAXCollecList<void*> {
 public:
  using ZAXCollecList<void*>::ZAXCollecList;
  /// Frees nothing that the pointers point to.
  /// Remove every null pointer; answers the number removed.
  int RemoveNulls() noexcept { return static_cast<int>(std::erase(Items(), nullptr)); }
};
