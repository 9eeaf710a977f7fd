/// \file
/// 1-based collection of strings, held by value.
#pragma once

#include "ZAXCollec.h"
#include "ZAXUnicodeString.h"

/// 1-based list of strings held by value.
class ZAX_PLATFORM_EXPORT ZAXListValZAXUnicodeString : public ZAXCollecList<ZAXUnicodeString> {
 public:
  using ZAXCollecList<ZAXUnicodeString>::ZAXCollecList;
};
