// The synthetic report (counts by priority level and rule code) and its reading
// back from the report file. The module-wide statistics lists are filled
// directly, as the check writers and the clean driver would fill them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CheckRepTrace.h"
#include "WritersTestSupport.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportTestPeer.h"
#include "ZAXClnBaseTesting.h"

namespace {

using writers_test::Fragments;

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The 25 elements of a border line under a level row or a level.
const std::string kBorder = "[+----------+]" + Repeat("[-]", 7) + "[+]" + Repeat("[-]", 14) + "[+][\\n]\n";

struct Entry {
  const char* code;
  int priority;
  int fixable;
  int corrected;
};

// Registers one rule per entry (the rule list gives the number of errors) and
// fills the four lists.
void Fill(ZAXCheckReport& report, const std::vector<Entry>& entries) {
  std::vector<writers_test::RuleSpec> specs;
  for (const Entry& e : entries) specs.push_back({e.code, static_cast<short>(e.priority), e.fixable == 1});
  writers_test::Register(report, specs);
  const ZAXClnBaseTesting::Accumulators lists = ZAXClnBaseTesting::EditAccumulators();
  for (const Entry& e : entries) {
    lists.ruleCodes.Append(e.code);
    lists.priorities.Append(e.priority);
    lists.fixable.Append(e.fixable);
    lists.corrected.Append(e.corrected);
  }
}

std::string DumpLists() {
  const ZAXClnBaseTesting::AccumulatorsView lists = ZAXClnBaseTesting::ReadAccumulators();
  std::string out = "codes:";
  for (int i = 1; i <= lists.ruleCodes.Size(); ++i)
    out += std::string(" ") + lists.ruleCodes[i].ConvertToChar();
  out += " prio:";
  for (int i = 1; i <= lists.priorities.Size(); ++i) out += " " + std::to_string(lists.priorities[i]);
  out += " fix:";
  for (int i = 1; i <= lists.fixable.Size(); ++i) out += " " + std::to_string(lists.fixable[i]);
  out += " corr:";
  for (int i = 1; i <= lists.corrected.Size(); ++i) out += " " + std::to_string(lists.corrected[i]);
  return out;
}

class WritersGlobalStatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writers_test::WriteTestCatalogs(catalogs);
    report.SetChkRepReportFormat(0);
    report.SetDocPath("http://doc/basic.html", "http://doc/codes.html");
  }
  writers_test::CatalogFolder catalogs;
  zax_test::ScopedEnv noLink{"CHECKREP_NOLINKONDOC", nullptr};
  ZAXCheckReport report{nullptr, 1, 0};
  ZAXCheckReportTestPeer peer{report};
};

const char* kCheckHeaderHtml =
    "[<!-- CHECKREP_GLOBALSTAT_CHECK_HTMHEADER --><P><TABLE BORDER=2><TR><TD "
    "COLSPAN=4 BGCOLOR=CCEEFF><B>"
    "<FONT SIZE=+1><CENTER>Global Results</B>]"
    "[<TR><TD COLSPAN=2 ROWSPAN=2 BGCOLOR=CCEEFF>&nbsp Priority<TD COLSPAN=2 "
    "BGCOLOR=CCEEFF><CENTER> Errors]"
    "[<TR><TD BGCOLOR=CCEEFF><CENTER>&nbsp Found &nbsp<TD "
    "BGCOLOR=CCEEFF><CENTER>&nbsp Can be fixed &nbsp]";

// The header box of a check, as seven lines of two elements each.
const char* kCheckHeaderText =
    "[+---------------------------------+][\\n]\n"
    "[|        Global Results           |][\\n]\n"
    "[+----------+----------------------+][\\n]\n"
    "[|          |         Errors       |][\\n]\n"
    "[+ Priority +-------+--------------+][\\n]\n"
    "[|          | Found | Can be fixed |][\\n]\n"
    "[+----------+-------+--------------+][\\n]\n";

// A code met again at a later level must get a fresh row there, and the
// per-level counts must not mix the levels; a successful run must empty the
// lists.
TEST_F(WritersGlobalStatTest, CheckCountsByLevelAndCode) {
  Fill(report, {{"ERR01", 2, 1, 0}, {"ERR02", 2, 0, 0}, {"ERR01", 3, 1, 0}});
  EXPECT_EQ(report.WriteGlobalStatistics(0), S_OK);
  EXPECT_EQ(Fragments(peer.HtmLines()),
            std::string(kCheckHeaderHtml) +
                "[<TR><TD COLSPAN=2 BGCOLOR=CCEEFF>&nbsp Level <B>2</B> "
                "<TD><CENTER>2<TD><CENTER>1]"
                "[<TR><TD WIDTH=25><TD><A HREF = "
                "\"http://doc/codes.html#hj-ERR01\">ERR01</A></FONT> "
                "<TD><CENTER>1<TD><CENTER> 1]"
                "[<TR><TD WIDTH=25><TD><A HREF = "
                "\"http://doc/codes.html#hj-ERR02\">ERR02</A></FONT> "
                "<TD><CENTER>1<TD><CENTER> 0]"
                "[<TR><TD COLSPAN=2 BGCOLOR=CCEEFF>&nbsp Level <B>3</B> "
                "<TD><CENTER>1<TD><CENTER>1]"
                "[<TR><TD WIDTH=25><TD><A HREF = "
                "\"http://doc/codes.html#hj-ERR01\">ERR01</A></FONT> "
                "<TD><CENTER>1<TD><CENTER> 1]"
                "[<TR><TD COLSPAN=4 BGCOLOR=CCEEFF>Fixable codes: <B> 2/3 </TABLE>]");
  EXPECT_EQ(Fragments(peer.TxtLines()), std::string(kCheckHeaderText) +
                                            "[|  Level 2 |][  2    |     1        |][\\n]\n" + kBorder +
                                            "[|  ERR01   |][  1    |     1        |][\\n]\n"
                                            "[|  ERR02   |][  1    |     0        |][\\n]\n" +
                                            kBorder + "[|  Level 3 |][  1    |     1        |][\\n]\n" +
                                            kBorder + "[|  ERR01   |][  1    |     1        |][\\n]\n" +
                                            kBorder + "[\\n\\n]\n[Fixable codes:  2/3][\\n]\n");
  EXPECT_EQ(DumpLists(), "codes: prio: fix: corr:");
}

// A clean synthetic report must count corrections, not fixability, and use the
// clean header and total.
TEST_F(WritersGlobalStatTest, CleanCountsCorrections) {
  Fill(report, {{"ERR01", 2, 1, 1}, {"ERR02", 2, 1, 0}, {"ERR01", 3, 1, 1}});
  EXPECT_EQ(report.WriteGlobalStatistics(1), S_OK);
  EXPECT_EQ(Fragments(peer.HtmLines()),
            "[<!-- CHECKREP_GLOBALSTAT_CLEAN_HTMHEADER --><P><TABLE "
            "BORDER=2><TR><TD COLSPAN=5 BGCOLOR=CCEEFF><B>"
            "<FONT SIZE=+1><CENTER>Global Results</B>]"
            "[<TR><TD COLSPAN=2 ROWSPAN=2 BGCOLOR=CCEEFF>&nbsp Priority<TD "
            "COLSPAN=3 BGCOLOR=CCEEFF><CENTER> Errors]"
            "[<TR><TD BGCOLOR=CCEEFF><CENTER>&nbsp Found &nbsp<TD "
            "BGCOLOR=CCEEFF><CENTER>&nbsp Fixed &nbsp]"
            "[<TR><TD COLSPAN=2 BGCOLOR=CCEEFF>&nbsp Level <B>2</B> "
            "<TD><CENTER>2<TD><CENTER>1]"
            "[<TR><TD WIDTH=25><TD><A HREF = "
            "\"http://doc/codes.html#hj-ERR01\">ERR01</A></FONT> "
            "<TD><CENTER>1<TD><CENTER> 1]"
            "[<TR><TD WIDTH=25><TD><A HREF = "
            "\"http://doc/codes.html#hj-ERR02\">ERR02</A></FONT> "
            "<TD><CENTER>1<TD><CENTER> 0]"
            "[<TR><TD COLSPAN=2 BGCOLOR=CCEEFF>&nbsp Level <B>3</B> "
            "<TD><CENTER>1<TD><CENTER>1]"
            "[<TR><TD WIDTH=25><TD><A HREF = "
            "\"http://doc/codes.html#hj-ERR01\">ERR01</A></FONT> "
            "<TD><CENTER>1<TD><CENTER> 1]"
            "[<TR><TD COLSPAN=5 BGCOLOR=CCEEFF>Fixed codes: <B> 2/3 </TABLE>]");
  const std::string text = peer.JoinedText();
  EXPECT_EQ(text,
            "+---------------------------------+\n"
            "|        Global Results           |\n"
            "+----------+----------------------+\n"
            "|          |         Errors       |\n"
            "+ Priority +-------+--------------+\n"
            "|          | Found |    Fixed     |\n"
            "+----------+-------+--------------+\n"
            "|  Level 2 |  2    |     1        |\n"
            "+----------+-------+--------------+\n"
            "|  ERR01   |  1    |     1        |\n"
            "|  ERR02   |  1    |     0        |\n"
            "+----------+-------+--------------+\n"
            "|  Level 3 |  1    |     1        |\n"
            "+----------+-------+--------------+\n"
            "|  ERR01   |  1    |     1        |\n"
            "+----------+-------+--------------+\n"
            "\n\n"
            "Fixed codes:  2/3\n");
  EXPECT_EQ(DumpLists(), "codes: prio: fix: corr:");
}

// Rows are per level in order of first occurrence at that level; a code
// repeated at one level is one row; a code whose row is written is replaced by
// "**", so a rule code that is itself "**" is absorbed once a level has been
// written.
TEST_F(WritersGlobalStatTest, CodeRowsFollowTheLevelsAndFirstOccurrences) {
  Fill(report, {{"ERR01", 1, 1, 0},
                {"**", 0, 0, 0},
                {"ERR01", 1, 0, 0},
                {"**", 1, 1, 0},
                {"ERR03", 3, 1, 0},
                {"ERR02", 1, 1, 0},
                {"ERR02", 0, 1, 0},
                {"ERR01", 3, 0, 0},
                {"ERR03", 7, 1, 0}});  // a priority outside 0 to 3 counts at no level
  ASSERT_EQ(report.WriteGlobalStatistics(0), S_OK);
  EXPECT_EQ(peer.JoinedText().substr(7 * 36),
            "|  Level 0 |  2    |     1        |\n"
            "+----------+-------+--------------+\n"
            "|  **   |  1    |     0        |\n"
            "|  ERR02   |  1    |     1        |\n"
            "+----------+-------+--------------+\n"
            "|  Level 1 |  4    |     3        |\n"
            "+----------+-------+--------------+\n"
            "|  ERR01   |  2    |     1        |\n"
            "|  ERR02   |  1    |     1        |\n"
            "+----------+-------+--------------+\n"
            "|  Level 3 |  2    |     1        |\n"
            "+----------+-------+--------------+\n"
            "|  ERR03   |  1    |     1        |\n"
            "|  ERR01   |  1    |     0        |\n"
            "+----------+-------+--------------+\n"
            "\n\n"
            "Fixable codes:  6/9\n");
}

// Catches a code index that merges or splits codes once it holds many: 5000 codes of 2 to 21 bytes (one,
// two and three words of the hash; a third of them sharing their first eight bytes; more codes than the
// index first makes room for, so that it grows) spread over the four levels must give each level its own
// codes in order of first occurrence, with their own counts.
TEST_F(WritersGlobalStatTest, ManyCodesKeepTheirOwnRows) {
  std::vector<std::string> codes;
  for (int c = 0; c < 5000; ++c) {
    const char* prefix = c % 3 == 0 ? "X" : (c % 3 == 1 ? "LONGPREF" : "VERYLONGCODENAME_");
    codes.push_back(prefix + std::to_string(c));
  }
  std::vector<Entry> entries;
  for (int i = 0; i < 10000; ++i) {
    entries.push_back({codes[static_cast<std::size_t>(i * 7 % 5000)].c_str(), i / 5 % 4, i % 2, 0});
  }
  // The rows as a reference computes them: per level, codes by first occurrence (a linear search).
  struct Row {
    std::string code;
    int errors, fixable;
  };
  std::vector<Row> rows[4];
  int levelErrors[4] = {}, levelFixable[4] = {};
  for (const Entry& e : entries) {
    std::vector<Row>& level = rows[e.priority];
    std::size_t k = 0;
    while (k < level.size() && level[k].code != e.code) ++k;
    if (k == level.size()) level.push_back({e.code, 0, 0});
    level[k].errors += 1;
    level[k].fixable += e.fixable;
    levelErrors[e.priority] += 1;
    levelFixable[e.priority] += e.fixable;
  }
  std::string expected;
  for (int level = 0; level <= 3; ++level) {
    expected += "Level " + std::to_string(level) + " " + std::to_string(levelErrors[level]) + " " +
                std::to_string(levelFixable[level]) + "\n";
    for (const Row& row : rows[level]) {
      expected += row.code + " " + std::to_string(row.errors) + " " + std::to_string(row.fixable) + "\n";
    }
  }
  Fill(report, entries);
  ASSERT_EQ(report.WriteGlobalStatistics(0), S_OK);
  // Each row of the text box after its header, as "<first cell> <count> <value>".
  std::string got;
  const std::string text = peer.JoinedText().substr(7 * 36);
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos;
       start = end + 1, end = text.find('\n', start)) {
    const std::string line = text.substr(start, end - start);
    if (line.empty() || line[0] != '|') continue;
    std::string cells;
    std::size_t from = 1;
    for (std::size_t bar = line.find('|', from); bar != std::string::npos;
         from = bar + 1, bar = line.find('|', from)) {
      std::string cell = line.substr(from, bar - from);
      cell.erase(0, cell.find_first_not_of(' '));
      cell.erase(cell.find_last_not_of(' ') + 1);
      cells += (cells.empty() ? "" : " ") + cell;
    }
    got += cells + "\n";
  }
  EXPECT_EQ(got, expected);
}

// Lists that do not fit together must fail without touching the text report or
// the lists, with the variant's red paragraph and every length in the trace; a
// check must ignore the corrected list.
TEST_F(WritersGlobalStatTest, SizeTestFailsOnListsThatDoNotFit) {
  struct Case {
    int fromClean;
    int dropCorrected;  // entries removed from the corrected list
    int dropCodes;      // entries removed from the rule-code list
    HRESULT result;
    const char* trace;
  };
  const Case cases[] = {
      {1, 1, 0, E_FAIL,
       "--> WriteGlobalStatistics - fromClean=1\n"
       "  --- WriteGlobalStatistics Rule [1] <ERR01>\n"
       "  --- WriteGlobalStatistics Rule [2] <ERR02>\n"
       "  *** GlobalStatistics Clean RuleList list size <2>\n"
       "  *** GlobalStatistics Clean Priorities list size <2>\n"
       "  *** GlobalStatistics Clean Fixable list size <2>\n"
       "  *** GlobalStatistics Clean Corrected list size <1>\n"
       "  *** GlobalStatistics Clean Rulecode list size <2>\n"
       "<** GlobalStatistics Clean Incompatible list size\n"},
      {0, 0, 1, E_FAIL,
       "--> WriteGlobalStatistics - fromClean=0\n"
       "  --- WriteGlobalStatistics Rule [1] <ERR01>\n"
       "  --- WriteGlobalStatistics Rule [2] <ERR02>\n"
       "  *** GlobalStatistics Check RuleList list size <2>\n"
       "  *** GlobalStatistics Check Priorities list size <2>\n"
       "  *** GlobalStatistics Check Fixable list size <2>\n"
       "  *** GlobalStatistics Check Rulecode list size <1>\n"
       "<** GlobalStatistics Check Incompatible list size\n"},
      {0, 2, 0, S_OK, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("fromClean " + std::to_string(c.fromClean));
    ZAXCheckReport local(nullptr, 1, 0);
    ZAXCheckReportTestPeer localPeer(local);
    local.SetChkRepReportFormat(0);
    Fill(local, {{"ERR01", 2, 1, 1}, {"ERR02", 1, 0, 0}});
    for (int i = 0; i < c.dropCorrected; ++i)
      ZAXClnBaseTesting::EditAccumulators().corrected.RemovePosition(1);
    for (int i = 0; i < c.dropCodes; ++i) ZAXClnBaseTesting::EditAccumulators().ruleCodes.RemovePosition(1);
    const std::string before = DumpLists();
    zax_test::TraceCapture trace(CheckRepTrace);
    EXPECT_EQ(local.WriteGlobalStatistics(c.fromClean), c.result);
    if (c.result == S_OK) {
      EXPECT_NE(localPeer.TxtLines().Size(), 0);
      continue;
    }
    EXPECT_EQ(trace.Text(), c.trace);
    EXPECT_EQ(Fragments(localPeer.HtmLines()),
              std::string("[<P><B><FONT COLOR=RED>Internal Error while building the ") +
                  (c.fromClean != 0 ? "Clean" : "Check") + " Synthetic report</B></FONT></P>]");
    EXPECT_EQ(localPeer.TxtLines().Size(), 0);
    EXPECT_EQ(DumpLists(), before);
  }
}

// The text box borders and totals are written whatever the text format says,
// but level and code rows only with the text format; no HTML at all without the
// HTML format.
TEST_F(WritersGlobalStatTest, FormatsOffKeepOnlyBordersAndTotals) {
  for (int format : {2, 75186}) {
    SCOPED_TRACE(format);
    ZAXCheckReport local(nullptr, 1, 0);
    ZAXCheckReportTestPeer localPeer(local);
    local.SetChkRepReportFormat(format);
    Fill(local, {{"ERR01", 2, 1, 0}, {"ERR02", 0, 0, 0}});
    ASSERT_EQ(local.WriteGlobalStatistics(0), S_OK);
    EXPECT_EQ(Fragments(localPeer.TxtLines()),
              kCheckHeaderText + kBorder + kBorder + "[\\n\\n]\n[Fixable codes:  1/2][\\n]\n");
    EXPECT_EQ(localPeer.HtmLines().Size() != 0, format == 2);
  }
}

// An empty rule list with empty lists is consistent: a table without levels and
// a total of 0/0.
TEST_F(WritersGlobalStatTest, NoErrorsGiveATableWithoutLevels) {
  ASSERT_EQ(report.WriteGlobalStatistics(0), S_OK);
  EXPECT_EQ(Fragments(peer.TxtLines()),
            std::string(kCheckHeaderText) + "[\\n\\n]\n[Fixable codes:  0/0][\\n]\n");
  EXPECT_EQ(
      Fragments(peer.HtmLines()),
      std::string(kCheckHeaderHtml) + "[<TR><TD COLSPAN=4 BGCOLOR=CCEEFF>Fixable codes: <B> 0/0 </TABLE>]");
}

// Codes and links come from rule modules: in the HTML code rows they must be
// escaped (the text report keeps them raw), and a code without a documentation
// link must have no anchor.
TEST_F(WritersGlobalStatTest, CodeRowsEscapeCodesAndLinks) {
  report.SetDocPath("http://doc/b.html", "http://doc/p.html?a=1&b='2'");
  Fill(report, {{"E<&>\"'", 1, 1, 0}, {"Basic", 1, 0, 0}});
  ASSERT_EQ(report.WriteGlobalStatistics(0), S_OK);
  const ZAXListValZAXUnicodeString& html = peer.HtmLines();
  ASSERT_EQ(html.Size(), 7);
  EXPECT_STREQ(html[5].ConvertToChar(),
               "<TR><TD WIDTH=25><TD><A HREF = "
               "\"http://doc/p.html?a=1&amp;b=&#39;2&#39;#hj-E&lt;&amp;&gt;&quot;"
               "&#39;\">E&lt;&amp;&gt;&quot;&#39;</A></FONT> <TD><CENTER>1<TD><CENTER> "
               "1");
  EXPECT_STREQ(html[6].ConvertToChar(),
               "<TR><TD WIDTH=25><TD><A HREF = \"http://doc/b.html\">Basic</A></FONT> "
               "<TD><CENTER>1<TD><CENTER> 0");
  EXPECT_NE(peer.JoinedText().find("|  E<&>\"'  |  1    |"), std::string::npos);

  ZAXCheckReport unlinked(nullptr, 1, 0);
  ZAXCheckReportTestPeer unlinkedPeer(unlinked);
  unlinked.SetChkRepReportFormat(2);
  unlinked.SetDocPath("", "");
  Fill(unlinked, {{"ERR01", 1, 1, 0}});
  ASSERT_EQ(unlinked.WriteGlobalStatistics(0), S_OK);
  EXPECT_STREQ(unlinkedPeer.HtmLines()[5].ConvertToChar(),
               "<TR><TD WIDTH=25><TD>ERR01</FONT> <TD><CENTER>1<TD><CENTER> 1");
}

// ---- Reading the synthetic report back
// ------------------------------------------------------------

class WritersGetGlobalStatTest : public ::testing::Test {
 protected:
  void SetUp() override { writers_test::WriteTestCatalogs(catalogs); }
  std::string Read(const std::string& content) {
    zax_test::WriteFile(file, content);
    ZAXCheckReport report(file.c_str(), 0, 0);
    return report.GetGlobalStat().ConvertToChar();
  }
  writers_test::CatalogFolder catalogs;
  zax_test::TempDir dir;
  std::string file = dir.File("report.txt");
};

// The read-back must stop at the banner of the next report, keep the lines
// between the first level row and that banner (without the bars and without
// border lines), and not read the next report's box.
TEST_F(WritersGetGlobalStatTest, ReadsTheFirstBoxOfACheckThenCleanFile) {
  ZAXCheckReport report(file.c_str(), 0, 0);
  ZAXCheckReportTestPeer(report).CreationDateAndVersion() = "2024-05-01 v1.20";
  writers_test::Register(report, {{"ERR01", 2, true}, {"ERR02", 1, false}, {"ERR01", 3, true}});
  report.WriteAfterCheck(0);
  // The clean part, as the clean report writes it: date line, banner, then a
  // box of its own.
  std::string clean =
      "Created: 2024-05-01 v1.20\n"
      "###### Report For Clean Process #####\n"
      "+---------------------------------+\n"
      "|  Level 9 |  9    |     9        |\n";
  zax_test::WriteFile(file, zax_test::ReadFile(file) + clean);
  EXPECT_EQ(std::string(report.GetGlobalStat().ConvertToChar()),
            "Global Results$$"
            "  Level 1   1         0        $"
            "  ERR02     1         0        $"
            "  Level 2   1         1        $"
            "  ERR01     1         1        $"
            "  Level 3   1         1        $"
            "  ERR01     1         1        $"
            "$$Fixable codes:  2/3$$"
            "Created: 2024-05-01 v1.20$"
            "###### Report For Clean Process #####$");
}

// Files without a box, unreadable files and files that are not text must give a
// defined answer.
TEST_F(WritersGetGlobalStatTest, FaultyFilesGiveDefinedResults) {
  struct Case {
    const char* name;
    std::string content;
    std::string expected;
  };
  const std::string top = "+---------------------------------+\n";
  const Case cases[] = {
      {"empty file", "", "Global Results$$"},
      {"no box", "Created: today\n###### Report For Check Process #####\nNothing found\n",
       "Global Results$$"},
      {"box without level rows", top + "|        Global Results           |\n", "Global Results$$"},
      // A line over 999 characters ends the reading once its first 999
      // characters are handled.
      {"long line", top + "|  Level 1 |" + std::string(1500, 'a') + "\n|  Level 2 |\n",
       "Global Results$$  Level 1 " + std::string(999 - 12, 'a') + "$"},
      // Bytes that are not text are kept; a NUL byte ends what is taken from
      // its line.
      {"binary bytes", top + "|  Level 1 |\xff\xfe  3  |\n" + std::string("ab\0cd|\n", 7) + "#\nafter\n",
       "Global Results$$  Level 1 \xff\xfe  3  $ab$#$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.content), c.expected);
  }

  ZAXCheckReport missing(dir.File("absent.txt").c_str(), 0, 0);
  EXPECT_STREQ(missing.GetGlobalStat().ConvertToChar(), "");
  ZAXCheckReport unnamed(nullptr, 0, 0);
  EXPECT_STREQ(unnamed.GetGlobalStat().ConvertToChar(), "");
}

}  // namespace
