// Value string of the host platform (UTF-8 storage, code-point positions).
#include "ZAXUnicodeString.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ZAXString.h"

namespace {

// Stores UTF-8 bytes in _text but takes and returns positions counted in code points. Searches and
// substrings turn a caller's position into a byte offset with ByteOffset, work on bytes, and turn
// a found offset back with CharCount. Both helpers scan from the start and count the bytes that
// are not continuation bytes (10xxxxxx), without validating the encoding. Number conversion and
// stripping use the other local helpers. A null text pointer counts as empty text.
bool IsContinuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }

// Byte offset of code point `index` (clamped to the end of the text).
std::size_t ByteOffset(const std::string& text, int index) {
  if (index <= 0) return 0;
  std::size_t offset = 0;
  int seen = 0;
  while (offset < text.size()) {
    // The index is compared at a lead byte, before that byte is counted. With bytes 61 C3 A9 62
    // and index 2, offsets 0 and 1 are counted, the continuation byte at 2 is skipped, and 3 is
    // returned.
    if (!IsContinuation(static_cast<unsigned char>(text[offset]))) {
      if (seen == index) return offset;
      ++seen;
    }
    ++offset;
  }
  return text.size();
}

// Number of code points in the bytes [0, offset).
int CharCount(const std::string& text, std::size_t offset) {
  int count = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[i]))) ++count;
  }
  return count;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// True when `format` holds exactly one int conversion (%d, %i, %u, %x, %X, %o or %c, with flags,
// width and precision given as digits, no length modifier) and otherwise only text and "%%".
bool IsSingleIntFormat(const char* format) {
  if (format == nullptr) return false;
  int conversions = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    // The second '%' is consumed here, so it cannot be taken for the start of a conversion.
    if (*p == '%') continue;
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    // The terminator is tested first because strchr also finds the zero that ends its search
    // string, and would accept a pattern cut short such as "%5".
    if (*p == '\0' || std::strchr("diuxXoc", *p) == nullptr) return false;
    ++conversions;
  }
  return conversions == 1;
}

// The predicate sees single bytes, not code points. An unknown mode returns the text unchanged.
template <class Pred>
std::string StripIf(const std::string& text, int mode, Pred pred) {
  switch (mode) {
    case ZAXUnicodeString::kLeading:
    case ZAXUnicodeString::kTrailing:
    case ZAXUnicodeString::kBothEnds: {
      std::size_t first = 0;
      std::size_t last = text.size();
      if (mode != ZAXUnicodeString::kTrailing) {
        while (first < last && pred(text[first])) ++first;
      }
      if (mode != ZAXUnicodeString::kLeading) {
        while (last > first && pred(text[last - 1])) --last;
      }
      // first never passes last, so a text that matches throughout gives an empty result.
      return text.substr(first, last - first);
    }
    case ZAXUnicodeString::kEveryOccurrence: {
      std::string result;
      result.reserve(text.size());
      for (char c : text) {
        if (!pred(c)) result.push_back(c);
      }
      return result;
    }
    default:
      return text;
  }
}

}  // namespace

ZAXUnicodeString::ZAXUnicodeString(const char* utf8) noexcept : _text(utf8 != nullptr ? utf8 : "") {}

// Copies exactly length bytes, so embedded zero bytes are kept; the constructor above stops at the
// first one.
ZAXUnicodeString::ZAXUnicodeString(const char* utf8, std::size_t length) noexcept {
  if (utf8 != nullptr) _text.assign(utf8, length);
}

ZAXUnicodeString::ZAXUnicodeString(const std::string& utf8) noexcept : _text(utf8) {}

ZAXUnicodeString::ZAXUnicodeString(const ZAXString& narrow) noexcept : _text(narrow.CastToCharPtr()) {}

ZAXUnicodeString& ZAXUnicodeString::operator=(const char* utf8) noexcept {
  _text = utf8 != nullptr ? utf8 : "";
  return *this;
}

// Compares bytes, so two different encodings of the same visible character are unequal.
int ZAXUnicodeString::operator==(const char* other) const noexcept {
  return _text == (other != nullptr ? other : "") ? 1 : 0;
}

ZAXUnicodeString& ZAXUnicodeString::operator+=(const ZAXUnicodeString& other) noexcept {
  _text += other._text;
  return *this;
}

ZAXUnicodeString& ZAXUnicodeString::operator+=(const char* other) noexcept {
  if (other != nullptr) _text += other;
  return *this;
}

int ZAXUnicodeString::SearchSubString(const ZAXUnicodeString& sub, int start, int mode) const noexcept {
  const int length = GetLengthInChar();
  if (start < 0) start = 0;
  // A start equal to the length is allowed: an empty sub is then found at the end.
  if (start > length) return -1;
  const std::size_t from = ByteOffset(_text, start);
  std::size_t found;
  // Mode 1 takes the last occurrence in the whole text and rejects it when it begins before start.
  // For "abc" in "abcabc", start 1 gives 3 and start 4 gives -1.
  if (mode == 1) {
    found = _text.rfind(sub._text);
    if (found != std::string::npos && found < from) found = std::string::npos;
  } else {
    found = _text.find(sub._text, from);
  }
  if (found == std::string::npos) return -1;
  return CharCount(_text, found);
}

ZAXUnicodeString& ZAXUnicodeString::BuildFromNum(int number, const char* format) noexcept {
  // The pattern is handed to snprintf with one int: any other pattern ("%s", "%ld", two conversions)
  // would be undefined behaviour, so it is replaced by "%d".
  if (!IsSingleIntFormat(format)) format = "%d";
  // snprintf cuts the output to fit and ends it with a zero, so "%300d" leaves 255 characters.
  char buffer[256];
  // The pattern is the caller's by contract (checked just above), so it cannot be a literal here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int written = std::snprintf(buffer, sizeof buffer, format, number);
#pragma GCC diagnostic pop
  _text = written < 0 ? "" : buffer;
  return *this;
}

int ZAXUnicodeString::ConvertToNum(int* number, const char* format) const noexcept {
  if (number == nullptr || (format != nullptr && std::strcmp(format, "%d") != 0)) return 0;
  const std::string trimmed = StripIf(_text, kBothEnds, IsBlank);
  if (trimmed.empty()) return 0;
  // strtol reports overflow through errno but does not clear it, so a stale error would make a
  // good number fail.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(trimmed.c_str(), &end, 10);
  // The whole trimmed text must be consumed: " 12 " gives 12, while "12mm" stops at 'm' and fails.
  // The int bounds matter where long is wider. On failure *number is left untouched.
  if (errno != 0 || end == trimmed.c_str() || end != trimmed.c_str() + trimmed.size() || value < INT_MIN ||
      value > INT_MAX)
    return 0;
  *number = static_cast<int>(value);
  return 1;
}

int ZAXUnicodeString::GetLengthInChar() const noexcept { return CharCount(_text, _text.size()); }

ZAXUnicodeString ZAXUnicodeString::SubString(int start, int length) const noexcept {
  // A negative start becomes 0 without shortening length, so SubString(-2, 3) returns the first
  // three code points. It also keeps INT_MAX - start from overflowing.
  if (start < 0) start = 0;
  if (length <= 0) return ZAXUnicodeString();
  const std::size_t first = ByteOffset(_text, start);
  // start + length may exceed INT_MAX (callers pass INT_MAX for "to the end").
  const int end = length > INT_MAX - start ? INT_MAX : start + length;
  const std::size_t last = ByteOffset(_text, end);
  return ZAXUnicodeString(_text.substr(first, last - first));
}

void ZAXUnicodeString::ToUpper() noexcept {
  // Only ASCII letters change. Bytes of multi-byte characters lie outside 'a' to 'z', so the
  // encoding and the byte length are kept.
  for (char& c : _text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

void ZAXUnicodeString::ToLower() noexcept {
  for (char& c : _text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

int ZAXUnicodeString::ReplaceSubString(const ZAXUnicodeString& oldText,
                                       const ZAXUnicodeString& newText) noexcept {
  // find would match an empty text at offset 0 and insert newText there.
  if (oldText._text.empty()) return 0;
  const std::size_t at = _text.find(oldText._text);
  if (at == std::string::npos) return 0;
  _text.replace(at, oldText._text.size(), newText._text);
  return 1;
}

int ZAXUnicodeString::ReplaceAll(const ZAXUnicodeString& oldText, const ZAXUnicodeString& newText) noexcept {
  // An empty match would never advance from, and the loop would not end.
  if (oldText._text.empty()) return 0;
  std::string result;
  int count = 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = _text.find(oldText._text, from);
    if (at == std::string::npos) break;
    result.append(_text, from, at - from);
    result += newText._text;
    // The search resumes behind the match in the unchanged _text, so inserted text is not searched
    // again. Replacing "aa" by "b" in "aaa" gives "ba" and returns 1.
    from = at + oldText._text.size();
    ++count;
  }
  if (count == 0) return 0;
  result.append(_text, from, std::string::npos);
  // _text changes only here, so either argument may be this same object.
  _text.swap(result);
  return count;
}

ZAXUnicodeString ZAXUnicodeString::Strip(int mode) const noexcept {
  return ZAXUnicodeString(StripIf(_text, mode, IsBlank));
}

ZAXUnicodeString ZAXUnicodeString::Strip(int mode, char ch) const noexcept {
  return ZAXUnicodeString(StripIf(_text, mode, [ch](char c) { return c == ch; }));
}

ZAXUnicodeString operator+(const ZAXUnicodeString& a, const ZAXUnicodeString& b) noexcept {
  ZAXUnicodeString r(a);
  r += b;
  return r;
}

ZAXUnicodeString operator+(const ZAXUnicodeString& a, const char* b) noexcept {
  ZAXUnicodeString r(a);
  r += b;
  return r;
}

ZAXUnicodeString operator+(const char* a, const ZAXUnicodeString& b) noexcept {
  // The copy gives += a string object to append to; a null a becomes empty text.
  ZAXUnicodeString r(a);
  r += b;
  return r;
}
