/// \file
/// Value string of the host platform, held as UTF-8.
///
/// Positions and lengths given "in characters" count Unicode code points; byte offsets never appear in
/// the interface. Comparisons are exact (case and blanks included). Every operation is total: bad
/// positions give an empty result or -1, never undefined behaviour.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "ZAXPlatformExport.h"

class ZAXString;

/// UTF-8 value string of the platform; positions count code points, comparisons are exact.
class ZAX_PLATFORM_EXPORT ZAXUnicodeString {
 public:
  /// The empty string.
  ZAXUnicodeString() = default;
  /// Copies the UTF-8 text; a null pointer gives the empty string.
  ZAXUnicodeString(
      const char* utf8) noexcept;  // NOLINT(google-explicit-constructor): strings convert freely.
  /// Copies `length` bytes of `utf8` (null gives the empty string).
  ZAXUnicodeString(const char* utf8, std::size_t length) noexcept;
  /// A copy of the UTF-8 bytes of `utf8`.
  explicit ZAXUnicodeString(const std::string& utf8) noexcept;
  /// Takes over the UTF-8 bytes of `utf8`, without copying them (a writer builds a fragment in a
  /// std::string of the exact size and hands it over).
  explicit ZAXUnicodeString(std::string&& utf8) noexcept : _text(std::move(utf8)) {}
  /// A copy of the bytes of `narrow`, taken as UTF-8.
  explicit ZAXUnicodeString(const ZAXString& narrow) noexcept;
  /// Value semantics: copies and moves carry the text.
  ///@{
  ZAXUnicodeString(const ZAXUnicodeString&) = default;
  ZAXUnicodeString(ZAXUnicodeString&&) noexcept = default;
  ZAXUnicodeString& operator=(const ZAXUnicodeString&) = default;
  ZAXUnicodeString& operator=(ZAXUnicodeString&&) noexcept = default;
  ///@}
  /// Replaces the text by a copy of `utf8` (null gives the empty string).
  ZAXUnicodeString& operator=(const char* utf8) noexcept;
  ~ZAXUnicodeString() = default;

  /// Exact equality; 1 when equal, else 0.
  int operator==(const ZAXUnicodeString& other) const noexcept { return _text == other._text ? 1 : 0; }
  /// 1 when the text equals `other` (null counts as ""), else 0.
  int operator==(const char* other) const noexcept;
  /// 1 when the texts differ, else 0.
  int operator!=(const ZAXUnicodeString& other) const noexcept { return _text != other._text ? 1 : 0; }
  /// 1 when the text differs from `other` (null counts as ""), else 0.
  int operator!=(const char* other) const noexcept { return operator==(other) ? 0 : 1; }
  /// Byte-wise order, for sorting.
  bool operator<(const ZAXUnicodeString& other) const noexcept { return _text < other._text; }

  /// Appends `other`; answers this string.
  ZAXUnicodeString& operator+=(const ZAXUnicodeString& other) noexcept;
  /// Appends `other` (null appends nothing); answers this string.
  ZAXUnicodeString& operator+=(const char* other) noexcept;

  /// Narrow (UTF-8) text, valid while the string is unchanged and alive. Never null.
  const char* ConvertToChar() const noexcept { return _text.c_str(); }
  /// Same as ConvertToChar().
  const char* CastToCharPtr() const noexcept { return _text.c_str(); }

  /// 0-based character position of the first occurrence of `sub` at or after character `start`, or -1.
  /// Mode 0 searches forward; mode 1 searches backward from the end (the last occurrence at or after
  /// `start`). An empty `sub` is found at `start` when `start` is within the string.
  int SearchSubString(const ZAXUnicodeString& sub, int start = 0, int mode = 0) const noexcept;

  /// Replace the content by `number` formatted with a printf pattern holding one int conversion
  /// (`"%4d"`, `"%1d"`, `"%5d"`...). The text is bounded to 255 bytes. Returns the string.
  ZAXUnicodeString& BuildFromNum(int number, const char* format = "%d") noexcept;
  /// Same as BuildFromNum.
  ZAXUnicodeString& ConvertNumToString(int number, const char* format = "%d") noexcept {
    return BuildFromNum(number, format);
  }
  /// Parse the whole string (blanks around allowed) as a decimal int into *number. Returns 1 and sets
  /// *number on success; returns 0 and leaves *number unchanged when the text is not a number that fits
  /// an int. `format` is accepted for compatibility and must be `"%d"` or null.
  int ConvertToNum(int* number, const char* format = "%d") const noexcept;

  /// Number of characters (code points).
  int GetLengthInChar() const noexcept;
  /// Number of UTF-8 bytes.
  int GetLengthInByte() const noexcept { return static_cast<int>(_text.size()); }
  /// Characters [start, start + length) counted in code points, clamped to the string.
  ZAXUnicodeString SubString(int start, int length) const noexcept;

  /// In-place case conversion of the ASCII letters; other characters are kept.
  void ToUpper() noexcept;
  /// Converts the ASCII letters to lower case in place; other characters are kept.
  void ToLower() noexcept;
  /// 1 for the empty string, else 0.
  int IsEmpty() const noexcept { return _text.empty() ? 1 : 0; }

  /// Replace the first occurrence of `oldText` by `newText`; 1 when replaced, 0 when absent.
  int ReplaceSubString(const ZAXUnicodeString& oldText, const ZAXUnicodeString& newText) noexcept;
  /// Replace every non-overlapping occurrence, left to right; answers the number of replacements.
  int ReplaceAll(const ZAXUnicodeString& oldText, const ZAXUnicodeString& newText) noexcept;

  /// Strip modes: which occurrences of the character (or of blanks: spaces and tabs) are removed.
  enum StripMode { kLeading = 1, kTrailing = 2, kBothEnds = 3, kEveryOccurrence = 4 };
  /// A copy without the blanks selected by `mode`; an unknown mode returns an unchanged copy.
  ZAXUnicodeString Strip(int mode) const noexcept;
  /// A copy without the occurrences of `ch` selected by `mode`.
  ZAXUnicodeString Strip(int mode, char ch) const noexcept;

  /// The UTF-8 bytes, for the platform's own use (hashing, files).
  const std::string& Utf8() const noexcept { return _text; }
  /// The UTF-8 bytes of a string about to go (a temporary, or one given up with std::move), taken
  /// without a copy; the string is left empty.
  std::string TakeUtf8() && noexcept { return std::exchange(_text, std::string()); }

 private:
  std::string _text;
};

/// The concatenation of `a` and `b` (a null `char*` counts as "").
///@{
ZAX_PLATFORM_EXPORT ZAXUnicodeString operator+(const ZAXUnicodeString& a, const ZAXUnicodeString& b) noexcept;
ZAX_PLATFORM_EXPORT ZAXUnicodeString operator+(const ZAXUnicodeString& a, const char* b) noexcept;
ZAX_PLATFORM_EXPORT ZAXUnicodeString operator+(const char* a, const ZAXUnicodeString& b) noexcept;
///@}
