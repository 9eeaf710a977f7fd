/// \file
/// 1-based collection of integers.
#pragma once

#include "ZAXCollec.h"

/// 1-based list of integers.
class ZAX_PLATFORM_EXPORT ZAXRawCollint : public ZAXCollecList<int> {
 public:
  using ZAXCollecList<int>::ZAXCollecList;
};
