/// \file
/// One message of a message catalogue, before its parameters are substituted.
#pragma once

#include "ZAXPlatformExport.h"
#include "ZAXUnicodeString.h"

/// One catalogue message, its text still holding the placeholders "{1}" to "{9}".
class ZAX_PLATFORM_EXPORT ZAXMsg {
 public:
  /// An empty message (a key that was not found).
  ZAXMsg() = default;
  /// A message of text `text`.
  explicit ZAXMsg(const ZAXUnicodeString& text) noexcept : _text(text) {}

  /// The text with each placeholder "{1}" to "{9}" replaced by params[0] to params[8]. Only the first `count`
  /// parameters exist, and none when `params` is null or `count` <= 0; a placeholder without a parameter is
  /// left as it is. Substituted texts are not scanned again for placeholders.
  ZAXUnicodeString BuildMessage(const ZAXUnicodeString* params = nullptr, int count = 0) const noexcept;
  /// 1 when the message has no text (a key that is absent or maps to ""), else 0.
  int IsEmpty() const noexcept { return _text.IsEmpty(); }

 private:
  ZAXUnicodeString _text;
};
