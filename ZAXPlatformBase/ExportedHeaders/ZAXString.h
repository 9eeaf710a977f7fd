// Narrow (byte) string of the host platform, used for keys and catalogue names.
#pragma once

#include <string>

#include "ZAXPlatformExport.h"

class ZAXUnicodeString;

class ZAX_PLATFORM_EXPORT ZAXString {
 public:
  ZAXString() = default;
  // Copies the text; a null pointer gives the empty string.
  ZAXString(const char* text);  // NOLINT(google-explicit-constructor): strings convert freely.
  explicit ZAXString(const ZAXUnicodeString& text);

  int operator==(const ZAXString& other) const { return _text == other._text ? 1 : 0; }
  int operator==(const char* other) const { return _text == (other ? other : "") ? 1 : 0; }
  int operator!=(const ZAXString& other) const { return _text != other._text ? 1 : 0; }
  ZAXString& operator+=(const ZAXString& other) {
    _text += other._text;
    return *this;
  }
  friend ZAXString operator+(const ZAXString& a, const ZAXString& b) {
    ZAXString r(a);
    r += b;
    return r;
  }

  // The text, valid while the string is unchanged and alive. Never null.
  const char* CastToCharPtr() const { return _text.c_str(); }
  const char* ConvertToChar() const { return _text.c_str(); }
  int GetLengthInByte() const { return static_cast<int>(_text.size()); }
  int IsEmpty() const { return _text.empty() ? 1 : 0; }

 private:
  std::string _text;
};
