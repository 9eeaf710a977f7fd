// 1-based collection of integers.
#pragma once

#include "ZAXCollec.h"

class ZAX_PLATFORM_EXPORT ZAXRawCollint : public ZAXCollecList<int> {
 public:
  using ZAXCollecList<int>::ZAXCollecList;
  ~ZAXRawCollint() override = default;
};
