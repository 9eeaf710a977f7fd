// 1-based collection of strings, held by value.
#pragma once

#include "ZAXCollec.h"
#include "ZAXUnicodeString.h"

class ZAX_PLATFORM_EXPORT ZAXListValZAXUnicodeString : public ZAXCollecList<ZAXUnicodeString> {
 public:
  using ZAXCollecList<ZAXUnicodeString>::ZAXCollecList;
  ~ZAXListValZAXUnicodeString() override = default;
};
