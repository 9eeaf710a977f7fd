// One message of a message catalogue, before its parameters are substituted.
#pragma once

#include "ZAXPlatformExport.h"
#include "ZAXUnicodeString.h"

class ZAX_PLATFORM_EXPORT ZAXMsg {
 public:
  ZAXMsg() = default;
  explicit ZAXMsg(const ZAXUnicodeString& text) : _text(text) {}

  // The text with the placeholders "{1}" to "{9}" replaced by params[0] to params[8] (only the first
  // `count` when `params` is not null; placeholders without a parameter are left as they are).
  ZAXUnicodeString BuildMessage(const ZAXUnicodeString* params = nullptr, int count = 0) const;
  // 1 when the message was found in its catalogue.
  int IsEmpty() const { return _text.IsEmpty(); }

 private:
  ZAXUnicodeString _text;
};
