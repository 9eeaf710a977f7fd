// Rows of the text synthetic report: the numeric cells, the level row with its
// border, and the code row.
#include <gtest/gtest.h>

#include <string>

#include "WritersTestSupport.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportTestPeer.h"

namespace {

using writers_test::Fragments;

ZAXListValZAXUnicodeString NineTitles() {
  ZAXListValZAXUnicodeString titles;
  const char* texts[9] = {"T1", "T2", "T3", "T4", "T5", "T6", "Level", "T8", "T9"};
  for (const char* text : texts) titles.Append(text);
  return titles;
}

// A number set into the wrong place, or a width that shifts the other place,
// breaks the box's columns.
TEST(WritersStatBox, FormatGlobalStatBoxSetsEachNumberIntoItsPlace) {
  struct Case {
    const char* count;
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"7", "0", "  7    |     0        |"},
      {"12", "3", "  12   |     3        |"},
      {"123", "45", "  123  |     45       |"},
      // A number of another width is left out: the next one takes the first
      // free place.
      {"1000", "5", "  5    |     xxx      |"},
      {"", "5", "  5    |     xxx      |"},
      {"5", "1000", "  5    |     xxx      |"},
      {"1000", "2000", "  xxx  |     xxx      |"},
  };
  ZAXCheckReport report(nullptr, 1, 0);
  ZAXCheckReportTestPeer peer(report);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.count) + " / " + c.value);
    ZAXUnicodeString count(c.count);
    ZAXUnicodeString value(c.value);
    EXPECT_STREQ(peer.FormatGlobalStatBox(count, value).ConvertToChar(), c.expected);
    EXPECT_STREQ(count.ConvertToChar(),
                 c.count);  // the arguments are not changed
    EXPECT_STREQ(value.ConvertToChar(), c.value);
  }
}

// The level row must be one element, its cells another, and the border under it
// 25 separate elements.
TEST(WritersStatBox, DrawBoxWritesTheLevelRowAndItsBorder) {
  ZAXCheckReport report(nullptr, 1, 0);
  ZAXCheckReportTestPeer peer(report);
  ZAXListValZAXUnicodeString titles = NineTitles();
  ZAXUnicodeString level("2");
  ZAXUnicodeString count("3");
  ZAXUnicodeString value("1");
  peer.DrawBox(titles, level, count, value);
  EXPECT_EQ(Fragments(peer.TxtLines()),
            "[|  Level 2 |][  3    |     1        |][\\n]\n"
            "[+----------+][-][-][-][-][-][-][-][+][-][-][-][-][-][-][-][-][-]["
            "-][-][-][-][-][+][\\n]\n");
  EXPECT_EQ(peer.JoinedText(),
            "|  Level 2 |  3    |     1        |\n"
            "+----------+-------+--------------+\n");
}

// 1000 errors or more must still give a readable row (the fallback cells), not
// a row with "xxx" in it.
TEST(WritersStatBox, WideNumbersUseTheFallbackCells) {
  ZAXCheckReport report(nullptr, 1, 0);
  ZAXCheckReportTestPeer peer(report);
  ZAXListValZAXUnicodeString titles = NineTitles();
  ZAXListValZAXUnicodeString codes;
  codes.Append("AB123");
  ZAXUnicodeString level("0");
  ZAXUnicodeString count("1000");
  ZAXUnicodeString value("5");
  peer.DrawBox(titles, level, count, value);
  peer.WriteErrorStat(count, value, codes, 1);
  const std::string text = peer.JoinedText();
  EXPECT_EQ(text,
            "|  Level 0 |   1000   |      5       |\n"
            "+----------+-------+--------------+\n"
            "|  AB123   |   1000   |      5       |\n");
}

// The row's cells must be what FormatGlobalStatBox places for every width of both numbers, whether
// the row writer takes its shortcut for short digit strings or places them by search (a value that
// is not digits, a "x" among them, a character of two bytes).
TEST(WritersStatBox, RowCellsPlaceEveryWidthAsTheBoxDoes) {
  struct Case {
    const char* count;
    const char* value;
    const char* cells;
  };
  const Case cases[] = {
      {"7", "0", "[  7    |     0        |]"},
      {"7", "12", "[  7    |     12       |]"},
      {"7", "123", "[  7    |     123      |]"},
      {"12", "3", "[  12   |     3        |]"},
      {"12", "34", "[  12   |     34       |]"},
      {"12", "345", "[  12   |     345      |]"},
      {"123", "4", "[  123  |     4        |]"},
      {"123", "45", "[  123  |     45       |]"},
      {"999", "999", "[  999  |     999      |]"},
      {"1000", "5", "[   1000   |      5       |]"},
      {"5", "1000", "[   5   |      1000       |]"},
      {"", "5", "[      |      5       |]"},
      {"ab", "c", "[  ab   |     c        |]"},
      {"x", "1", "[   x   |      1       |]"},
      {"\xC3\xA9", "1", "[  \xC3\xA9    |     1        |]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.count) + " / " + c.value);
    ZAXCheckReport report(nullptr, 1, 0);
    ZAXCheckReportTestPeer peer(report);
    ZAXListValZAXUnicodeString codes;
    codes.Append("AB123");
    ZAXUnicodeString count(c.count);
    ZAXUnicodeString value(c.value);
    peer.WriteErrorStat(count, value, codes, 1);
    ASSERT_EQ(peer.TxtLines().Size(), 3);
    EXPECT_EQ("[" + std::string(peer.TxtLines()[2].ConvertToChar()) + "]", c.cells);
  }
}

// The code cell is 12 characters for codes of 5 and 6 characters; other widths
// are written as they are.
TEST(WritersStatBox, WriteErrorStatWritesTheCodeRow) {
  ZAXCheckReport report(nullptr, 1, 0);
  ZAXCheckReportTestPeer peer(report);
  ZAXListValZAXUnicodeString codes;
  codes.Append("AB123");
  codes.Append("ABC123");
  codes.Append("AB12");
  ZAXUnicodeString count("12");
  ZAXUnicodeString value("3");
  for (int position = 1; position <= 3; ++position) peer.WriteErrorStat(count, value, codes, position);
  EXPECT_EQ(Fragments(peer.TxtLines()),
            "[|  AB123   |][  12   |     3        |][\\n]\n"
            "[|  ABC123  |][  12   |     3        |][\\n]\n"
            "[|  AB12   |][  12   |     3        |][\\n]\n");
}

// With the text format off the row writers must add nothing (the caller still
// writes its borders).
TEST(WritersStatBox, RowWritersAreSilentWithoutTheTextFormat) {
  ZAXCheckReport report(nullptr, 1, 0);
  ZAXCheckReportTestPeer peer(report);
  report.SetChkRepReportFormat(2);
  ZAXListValZAXUnicodeString titles = NineTitles();
  ZAXListValZAXUnicodeString codes;
  codes.Append("AB123");
  ZAXUnicodeString level("1");
  ZAXUnicodeString count("4");
  ZAXUnicodeString value("2");
  peer.DrawBox(titles, level, count, value);
  peer.WriteErrorStat(count, value, codes, 1);
  EXPECT_EQ(peer.TxtLines().Size(), 0);
  EXPECT_EQ(peer.HtmLines().Size(), 0);
}

}  // namespace
