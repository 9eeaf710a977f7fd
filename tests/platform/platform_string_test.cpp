// Strings of the platform: positions in code points, formatting and parsing of numbers, replacement and
// stripping.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>

#include "ZAXString.h"
#include "ZAXUnicodeString.h"

namespace {

std::string Str(const ZAXUnicodeString& s) { return s.ConvertToChar(); }

// Catches byte offsets leaking out as positions, a start that is ignored, or a miss not giving -1.
TEST(PlatformUnicodeStringTest, SearchSubStringAnswersCodePointPositions) {
  const struct {
    const char* text;
    const char* sub;
    int start;
    int mode;
    int expected;
  } cases[] = {
      {"abcabc", "bc", 0, 0, 1},
      {"abcabc", "bc", 2, 0, 4},
      {"abcabc", "bc", 5, 0, -1},
      {"abcabc", "x", 0, 0, -1},
      {"abcabc", "bc", -3, 0, 1},
      {"abcabc", "bc", 7, 0, -1},
      {"d\xC3\xA9j\xC3\xA0 vu", "vu", 0, 0, 5},
      {"d\xC3\xA9j\xC3\xA0 vu d\xC3\xA9j\xC3\xA0", "d\xC3\xA9j\xC3\xA0", 1, 0, 8},
      {"\xE2\x82\xAC\xE2\x82\xAC=", "=", 2, 0, 2},
      {"abcabc", "bc", 0, 1, 4},
      {"abcabc", "bc", 5, 1, -1},
      // Backward from a start exactly on the last match: found there, not missed.
      {"abcabc", "bc", 4, 1, 4},
      {"abcxyz", "bc", 1, 1, 1},
      {"d\xC3\xA9j\xC3\xA0 vu", "vu", 5, 1, 5},
      {"abc", "", 1, 0, 1},
      {"", "a", 0, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.sub + " from " + std::to_string(c.start));
    EXPECT_EQ(ZAXUnicodeString(c.text).SearchSubString(c.sub, c.start, c.mode), c.expected);
  }
}

// Catches a pattern that truncates wide numbers, mis-pads negative ones, or reaches snprintf unchecked.
TEST(PlatformUnicodeStringTest, BuildFromNumFormatsLikePrintf) {
  const struct {
    const char* format;
    int number;
    const char* expected;
  } cases[] = {
      {"%4d", 7, "   7"},
      {"%4d", 12345, "12345"},
      {"%4d", -12, " -12"},
      {"%1d", 0, "0"},
      {"%1d", 42, "42"},
      {"%1d", -3, "-3"},
      {"%5d", 123, "  123"},
      {"%5d", -1234, "-1234"},
      {"%5d", 1234567, "1234567"},
      {"%d", INT_MIN, "-2147483648"},
      {"[%03d]%%", 7, "[007]%"},
      // Patterns that are not one int conversion would be undefined behaviour: they count as "%d".
      {"%s", 5, "5"},
      {"%ld", 5, "5"},
      {"%d %d", 5, "5"},
      {"no conversion", 5, "5"},
      {"%*d", 5, "5"},
      {"%", 5, "5"},
      {nullptr, 5, "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format != nullptr ? c.format : "(null)") + " " + std::to_string(c.number));
    ZAXUnicodeString built("previous content");
    EXPECT_EQ(Str(built.BuildFromNum(c.number, c.format)), c.expected);
    ZAXUnicodeString converted;
    EXPECT_EQ(Str(converted.ConvertNumToString(c.number, c.format)), c.expected);
  }
}

// Catches a parser that accepts partial numbers or overflow, or that changes the result on failure.
TEST(PlatformUnicodeStringTest, ConvertToNumParsesWholeNumbersOnly) {
  const struct {
    const char* text;
    int ok;
    int value;
  } cases[] = {
      {"42", 1, 42},
      {" -7\t", 1, -7},
      {"+5", 1, 5},
      {"2147483647", 1, INT_MAX},
      {"-2147483648", 1, INT_MIN},
      {"2147483648", 0, 99},
      {"", 0, 99},
      {"   ", 0, 99},
      {"abc", 0, 99},
      {"12abc", 0, 99},
      {"1 2", 0, 99},
      {"0x10", 0, 99},
      {"-", 0, 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int value = 99;
    EXPECT_EQ(ZAXUnicodeString(c.text).ConvertToNum(&value), c.ok);
    EXPECT_EQ(value, c.value);
  }
  int value = 99;
  EXPECT_EQ(ZAXUnicodeString("12").ConvertToNum(&value, "%x"), 0);
  EXPECT_EQ(ZAXUnicodeString("12").ConvertToNum(nullptr), 0);
  EXPECT_EQ(value, 99);
}

// Catches lengths or substrings counted in bytes, and ranges that overflow or run off the end.
TEST(PlatformUnicodeStringTest, LengthAndSubStringCountCodePoints) {
  const ZAXUnicodeString text("d\xC3\xA9j\xC3\xA0!");  // "déjà!"
  EXPECT_EQ(text.GetLengthInChar(), 5);
  EXPECT_EQ(text.GetLengthInByte(), 7);
  const struct {
    int start;
    int length;
    const char* expected;
  } cases[] = {
      {0, 2, "d\xC3\xA9"}, {1, 2, "\xC3\xA9j"}, {3, 10, "\xC3\xA0!"},
      {5, 1, ""},          {9, 2, ""},          {-2, 2, "d\xC3\xA9"},
      {1, 0, ""},          {1, -1, ""},         {1, INT_MAX, "\xC3\xA9j\xC3\xA0!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.length));
    EXPECT_EQ(Str(text.SubString(c.start, c.length)), c.expected);
  }
  EXPECT_EQ(ZAXUnicodeString().GetLengthInChar(), 0);
}

// Catches ReplaceSubString replacing more than the first occurrence, and ReplaceAll rescanning what it
// inserted.
TEST(PlatformUnicodeStringTest, ReplaceSubStringReplacesTheFirstOccurrenceAndReplaceAllEvery) {
  const struct {
    const char* text;
    const char* from;
    const char* to;
    int firstResult;
    const char* first;
    int allResult;
    const char* all;
  } cases[] = {
      {"XX-XX-XX", "XX", "Y", 1, "Y-XX-XX", 3, "Y-Y-Y"},
      {"aaa", "aa", "b", 1, "ba", 1, "ba"},
      {"ab", "a", "aa", 1, "aab", 1, "aab"},
      {"abc", "x", "y", 0, "abc", 0, "abc"},
      {"abc", "", "y", 0, "abc", 0, "abc"},
      {"a-b", "-", "", 1, "ab", 1, "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + ": " + c.from + " -> " + c.to);
    ZAXUnicodeString first(c.text);
    EXPECT_EQ(first.ReplaceSubString(c.from, c.to), c.firstResult);
    EXPECT_EQ(Str(first), c.first);
    ZAXUnicodeString all(c.text);
    EXPECT_EQ(all.ReplaceAll(c.from, c.to), c.allResult);
    EXPECT_EQ(Str(all), c.all);
  }
}

// Catches a Strip mode that removes from the wrong end, or that changes the original string.
TEST(PlatformUnicodeStringTest, StripModesRemoveBlanksOrTheGivenCharacter) {
  const ZAXUnicodeString blanks(" \t a b \t ");
  const ZAXUnicodeString dots("..a.b..");
  const struct {
    int mode;
    const char* withoutBlanks;
    const char* withoutDots;
  } cases[] = {
      {ZAXUnicodeString::kLeading, "a b \t ", "a.b.."},
      {ZAXUnicodeString::kTrailing, " \t a b", "..a.b"},
      {ZAXUnicodeString::kBothEnds, "a b", "a.b"},
      {ZAXUnicodeString::kEveryOccurrence, "ab", "ab"},
      {0, " \t a b \t ", "..a.b.."},
      {9, " \t a b \t ", "..a.b.."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(Str(blanks.Strip(c.mode)), c.withoutBlanks);
    EXPECT_EQ(Str(dots.Strip(c.mode, '.')), c.withoutDots);
  }
  EXPECT_EQ(Str(blanks), " \t a b \t ");
  EXPECT_EQ(Str(ZAXUnicodeString("   ").Strip(3)), "");
  EXPECT_EQ(Str(ZAXUnicodeString("a b").Strip(4, 'x')), "a b");
}

// Catches comparisons that are not exact, or conversions that lose text.
TEST(PlatformUnicodeStringTest, ComparisonConcatenationAndCaseAreExact) {
  ZAXUnicodeString s("Code");
  EXPECT_EQ(s == "Code", 1);
  EXPECT_EQ(s == "code", 0);
  EXPECT_EQ(s == "Code ", 0);
  EXPECT_EQ(ZAXUnicodeString() == static_cast<const char*>(nullptr), 1);
  EXPECT_EQ(s != ZAXUnicodeString("Code"), 0);
  s += "_";
  s += ZAXUnicodeString("1");
  EXPECT_EQ(Str(s + "x"), "Code_1x");
  EXPECT_EQ(Str("<" + s + ZAXUnicodeString(">")), "<Code_1>");
  ZAXUnicodeString upper("ab\xC3\xA9z");
  upper.ToUpper();
  EXPECT_EQ(Str(upper), "AB\xC3\xA9Z");
  upper.ToLower();
  EXPECT_EQ(Str(upper), "ab\xC3\xA9z");
  EXPECT_EQ(ZAXUnicodeString(static_cast<const char*>(nullptr)).IsEmpty(), 1);
  EXPECT_EQ(Str(ZAXUnicodeString("abcdef", 3)), "abc");

  const ZAXString narrow(s);
  EXPECT_EQ(narrow == "Code_1", 1);
  EXPECT_EQ(Str(ZAXUnicodeString(narrow)), "Code_1");
  EXPECT_EQ(std::string((ZAXString("a") + ZAXString("b")).ConvertToChar()), "ab");
  EXPECT_EQ(ZAXString(static_cast<const char*>(nullptr)).IsEmpty(), 1);
}

// Catches a take that copies instead of handing the bytes over (a text longer than the inline buffer keeps
// its heap block), that loses bytes (an embedded NUL), or that leaves the taken string holding the text.
TEST(PlatformUnicodeStringTest, TakeUtf8HandsTheBytesOver) {
  const std::string text = std::string("a text longer than any inline buffer, with a NUL") + '\0' + " inside";
  ZAXUnicodeString s(text);
  const char* block = s.Utf8().data();
  const std::string taken = std::move(s).TakeUtf8();
  EXPECT_EQ(taken, text);
  EXPECT_EQ(taken.data(), block);
  EXPECT_EQ(s.IsEmpty(), 1);  // NOLINT(bugprone-use-after-move): the take's contract leaves it empty
  EXPECT_EQ(ZAXUnicodeString("short").TakeUtf8(), "short");
}

}  // namespace
