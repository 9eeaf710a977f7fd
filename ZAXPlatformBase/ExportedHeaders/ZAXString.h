/// \file
/// Narrow (byte) string of the host platform, used for keys and catalogue names.
#pragma once

#include <string>

#include "ZAXPlatformExport.h"

class ZAXUnicodeString;

/// Narrow byte string, for message keys and catalogue names; compared exactly.
class ZAX_PLATFORM_EXPORT ZAXString {
 public:
  /// The empty string.
  ZAXString() = default;
  /// Copies the text; a null pointer gives the empty string.
  ZAXString(const char* text) noexcept;  // NOLINT(google-explicit-constructor): strings convert freely.
  /// The UTF-8 bytes of `text`.
  explicit ZAXString(const ZAXUnicodeString& text) noexcept;

  /// 1 when the bytes are equal, else 0.
  int operator==(const ZAXString& other) const noexcept { return _text == other._text ? 1 : 0; }
  /// 1 when the bytes equal `other` (null counts as ""), else 0.
  int operator==(const char* other) const noexcept { return _text == (other ? other : "") ? 1 : 0; }
  /// 1 when the bytes differ, else 0.
  int operator!=(const ZAXString& other) const noexcept { return _text != other._text ? 1 : 0; }
  /// Appends `other`; answers this string.
  ZAXString& operator+=(const ZAXString& other) noexcept {
    _text += other._text;
    return *this;
  }
  /// The concatenation of `a` and `b`.
  friend ZAXString operator+(const ZAXString& a, const ZAXString& b) noexcept {
    ZAXString r(a);
    r += b;
    return r;
  }

  /// The text, valid while the string is unchanged and alive. Never null.
  const char* CastToCharPtr() const noexcept { return _text.c_str(); }
  /// Same as CastToCharPtr().
  const char* ConvertToChar() const noexcept { return _text.c_str(); }
  /// Number of bytes.
  int GetLengthInByte() const noexcept { return static_cast<int>(_text.size()); }
  /// 1 for the empty string, else 0.
  int IsEmpty() const noexcept { return _text.empty() ? 1 : 0; }

 private:
  std::string _text;
};
