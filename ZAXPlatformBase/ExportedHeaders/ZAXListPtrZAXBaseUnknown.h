/// \file
/// 1-based collection of component pointers. It takes no reference and never releases what it holds.
#pragma once

#include "ZAXCollec.h"

class ZAXBaseUnknown;

/// 1-based list of component pointers that takes no reference on them.
class ZAX_PLATFORM_EXPORT ZAXListPtrZAXBaseUnknown : public ZAXCollecList<ZAXBaseUnknown*> {
 public:
  using ZAXCollecList<ZAXBaseUnknown*>::ZAXCollecList;
  /// Releases nothing.
  /// Remove every null pointer; answers the number removed.
  int RemoveNulls() noexcept { return static_cast<int>(std::erase(Items(), nullptr)); }
};
