// Fuzz target: the platform's value string, whose searching, cutting, replacing, stripping,
// formatting and parsing every report line goes through. The bytes give a text, a pattern, a
// replacement and numbers; each operation is compared with a plain std::string model (positions in
// code points, checked when the text is well-formed UTF-8; invalid UTF-8 must merely stay safe).
#pragma once

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "ZAXFuzzSupport.h"
#include "ZAXUnicodeString.h"

namespace zax_fuzz {

namespace value_string_detail {

inline int CountOccurrences(const std::string& text, const std::string& pattern) {
  int count = 0;
  for (size_t at = text.find(pattern); at != std::string::npos;
       at = text.find(pattern, at + pattern.size())) {
    ++count;
  }
  return count;
}

inline std::string ReplaceAllModel(std::string text, const std::string& from, const std::string& to) {
  std::string result;
  size_t at = 0;
  for (size_t found = text.find(from); found != std::string::npos; found = text.find(from, at)) {
    result += text.substr(at, found - at) + to;
    at = found + from.size();
  }
  return result + text.substr(at);
}

}  // namespace value_string_detail

inline std::string RunValueString(const uint8_t* data, size_t size) {
  using namespace value_string_detail;
  ByteReader in(data, size);
  const std::string text = in.Bytes(96);
  const std::string pattern = in.Bytes(12);
  const std::string replacement = in.Bytes(12);
  const int start = static_cast<int>(in.Below(40)) - 4;
  const int length = static_cast<int>(in.Below(40)) - 4;
  const int mode = static_cast<int>(in.Below(6));
  const char stripped = static_cast<char>(in.Byte());
  const int number = in.Int();
  const bool wellFormed = IsValidUtf8(text) && IsValidUtf8(pattern);

  const ZAXUnicodeString s(text.data(), text.size());
  const ZAXUnicodeString sub(pattern.data(), pattern.size());
  const int chars = s.GetLengthInChar();
  if (s.GetLengthInByte() != static_cast<int>(text.size()))
    return Failure("GetLengthInByte differs from the bytes");
  if (wellFormed && chars != CodePoints(text))
    return Failure("GetLengthInChar %d, expected %d", chars, CodePoints(text));

  // Searching, forward and backward: the hit is at or after `start` and really holds the pattern.
  for (int searchMode = 0; searchMode <= 1; ++searchMode) {
    const int found = s.SearchSubString(sub, start, searchMode);
    if (found < -1 || found > chars) return Failure("SearchSubString mode %d answered %d", searchMode, found);
    if (!wellFormed) continue;
    if (found >= 0 && found < (start < 0 ? 0 : start))
      return Failure("SearchSubString hit %d before %d", found, start);
    if (found >= 0 && s.SubString(found, CodePoints(pattern)) != sub) {
      return Failure("SearchSubString mode %d hit %d does not hold the pattern", searchMode, found);
    }
    if (searchMode == 0 && start <= 0 && (found < 0) != (text.find(pattern) == std::string::npos)) {
      return Failure("SearchSubString from 0 answered %d", found);
    }
  }

  // Cutting never reads outside the text.
  const ZAXUnicodeString piece = s.SubString(start, length);
  if (piece.GetLengthInByte() > 0 && text.find(piece.Utf8()) == std::string::npos) {
    return Failure("SubString(%d, %d) is not a part of the text", start, length);
  }
  if (wellFormed && piece.GetLengthInChar() > (length < 0 ? 0 : length)) {
    return Failure("SubString(%d, %d) is %d characters long", start, length, piece.GetLengthInChar());
  }

  // Case conversion keeps the bytes other than ASCII letters.
  ZAXUnicodeString upper = s;
  upper.ToUpper();
  if (upper.GetLengthInByte() != s.GetLengthInByte()) return Failure("ToUpper changed the length");
  for (size_t i = 0; i < text.size(); ++i) {
    const char expected = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
    if (upper.Utf8()[i] != expected) return Failure("ToUpper changed byte %zu wrongly", i);
  }

  // Replacing: every occurrence, or the first one only.
  if (!pattern.empty()) {
    ZAXUnicodeString all = s;
    const int replaced = all.ReplaceAll(sub, ZAXUnicodeString(replacement.data(), replacement.size()));
    if (replaced != CountOccurrences(text, pattern)) return Failure("ReplaceAll counted %d", replaced);
    if (all.Utf8() != ReplaceAllModel(text, pattern, replacement))
      return Failure("ReplaceAll gave another text");
    ZAXUnicodeString first = s;
    const int once = first.ReplaceSubString(sub, ZAXUnicodeString(replacement.data(), replacement.size()));
    const size_t at = text.find(pattern);
    const std::string expected =
        at == std::string::npos ? text : text.substr(0, at) + replacement + text.substr(at + pattern.size());
    if (once != (at != std::string::npos ? 1 : 0) || first.Utf8() != expected) {
      return Failure("ReplaceSubString answered %d or gave another text", once);
    }
  } else {
    // An empty pattern must not loop; what it replaces is the platform's affair.
    ZAXUnicodeString all = s;
    (void)all.ReplaceAll(sub, ZAXUnicodeString(replacement.data(), replacement.size()));
    (void)all.ReplaceSubString(sub, ZAXUnicodeString(replacement.data(), replacement.size()));
  }

  // Stripping: the result is a part of the text (end modes) or lacks the character (every occurrence).
  const std::string blanks = s.Strip(mode).Utf8();
  const std::string chars_stripped = s.Strip(mode, stripped).Utf8();
  if (mode >= 1 && mode <= 3 && text.find(blanks) == std::string::npos)
    return Failure("Strip(%d) is no part", mode);
  if (mode == 4 && blanks.find_first_of(" \t") != std::string::npos) return Failure("Strip(4) left a blank");
  if (mode == 4 && chars_stripped.find(stripped) != std::string::npos) return Failure("Strip(4, c) left c");
  if ((mode == 0 || mode == 5) && (blanks != text || chars_stripped != text)) {
    return Failure("Strip with the unknown mode %d changed the text", mode);
  }

  // Parsing agrees with strtol on texts without a NUL byte, and a formatted number parses back.
  int parsed = 12345;
  const int ok = s.ConvertToNum(&parsed);
  if (ok == 0 && parsed != 12345) return Failure("a failed ConvertToNum changed its out-parameter");
  if (ok != 0 && text.find('\0') != std::string::npos) {
    return Failure("ConvertToNum accepted a text holding a NUL byte as %d", parsed);
  }
  if (ok != 0) {
    errno = 0;
    char* end = nullptr;
    const long model = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || model != parsed) return Failure("ConvertToNum gave %d, strtol %ld", parsed, model);
  }
  static const char* const kFormats[] = {"%d", "%1d", "%4d", "%5d", "%+d", "%08d", "%-6d"};
  const char* format = kFormats[static_cast<unsigned>(number) % (sizeof kFormats / sizeof kFormats[0])];
  ZAXUnicodeString formatted;
  formatted.BuildFromNum(number, format);
  char expected[64];
  // The model formats with the same pattern, picked from the table above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(expected, sizeof expected, format, number);
#pragma GCC diagnostic pop
  if (formatted.Utf8() != expected)
    return Failure("BuildFromNum(%d, %s) gave <%s>", number, format, formatted.ConvertToChar());
  int back = 0;
  if (formatted.ConvertToNum(&back) == 0 || back != number) {
    return Failure("<%s> does not parse back to %d", formatted.ConvertToChar(), number);
  }

  // Any pattern at all: the platform must never hand a bad one to snprintf, and bounds the text.
  const std::string pattern_text = pattern.substr(0, pattern.find('\0'));
  ZAXUnicodeString anyFormat;
  anyFormat.BuildFromNum(number, pattern_text.c_str());
  if (anyFormat.GetLengthInByte() > 255)
    return Failure("BuildFromNum gave %d bytes", anyFormat.GetLengthInByte());

  // Concatenation and equality.
  const ZAXUnicodeString joined = s + sub;
  if (joined.Utf8() != text + pattern) return Failure("operator+ lost bytes");
  if ((s == sub) != (text == pattern ? 1 : 0)) return Failure("operator== disagrees with the bytes");
  return std::string();
}

}  // namespace zax_fuzz
