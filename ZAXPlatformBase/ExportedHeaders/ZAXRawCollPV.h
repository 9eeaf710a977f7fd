// 1-based collection of untyped pointers; the collection never owns what they point to.
#pragma once

#include "ZAXCollec.h"

class ZAX_PLATFORM_EXPORT ZAXRawCollPV : public ZAXCollecList<void*> {
 public:
  using ZAXCollecList<void*>::ZAXCollecList;
  ~ZAXRawCollPV() override = default;
  // Remove every null pointer; answers the number removed.
  int RemoveNulls() { return static_cast<int>(std::erase(Items(), nullptr)); }
};
