// Hash dictionary whose values are heap strings (ZAXUnicodeString*) owned by whoever calls ApplyDelete.
#pragma once

#include "ZAXHashDico.h"

class ZAX_PLATFORM_EXPORT ZAXHashDicZAXUnicodeString : public ZAXHashDico {
 public:
  explicit ZAXHashDicZAXUnicodeString(int dimension) : ZAXHashDico(dimension) {}
  ZAXHashDicZAXUnicodeString(const ZAXHashDicZAXUnicodeString&) = default;
  ZAXHashDicZAXUnicodeString& operator=(const ZAXHashDicZAXUnicodeString&) = default;
  ~ZAXHashDicZAXUnicodeString() override = default;

  // See ZAXHashDico::Insert; `value` may be null.
  int Insert(const ZAXUnicodeString& key, ZAXUnicodeString* value) { return ZAXHashDico::Insert(key, value); }
  ZAXUnicodeString* Locate(const ZAXUnicodeString& key) const {
    return static_cast<ZAXUnicodeString*>(ZAXHashDico::Locate(key));
  }
  // Deletes every value as a ZAXUnicodeString, then removes every entry.
  void ApplyDelete();
};
