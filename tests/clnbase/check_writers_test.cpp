// The verbose and the short check reports: text and HTML fragments, message
// levels, fixability, severities, empty rule slots, the fallback summary,
// escaping, and the whole text report of a check.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CheckRepTrace.h"
#include "WritersTestSupport.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportTestPeer.h"
#include "ZAXClnBaseTesting.h"

namespace {

using writers_test::Fragments;
using writers_test::Missing;

constexpr const char* kDate = "2024-05-01 v1.20";

// Stands in for an entry that an earlier report left in the statistics lists.
void SeedEntry(const char* code, int fixable, int priority) {
  const ZAXClnBaseTesting::Accumulators lists = ZAXClnBaseTesting::EditAccumulators();
  lists.ruleCodes.Append(code);
  lists.fixable.Append(fixable);
  lists.priorities.Append(priority);
}

std::string Lists() {
  const ZAXClnBaseTesting::AccumulatorsView lists = ZAXClnBaseTesting::ReadAccumulators();
  std::string out = "codes:";
  for (int i = 1; i <= lists.ruleCodes.Size(); ++i)
    out += std::string(" ") + lists.ruleCodes[i].ConvertToChar();
  out += " fix:";
  for (int i = 1; i <= lists.fixable.Size(); ++i) out += " " + std::to_string(lists.fixable[i]);
  out += " prio:";
  for (int i = 1; i <= lists.priorities.Size(); ++i) out += " " + std::to_string(lists.priorities[i]);
  return out;
}

// A named report with the test catalogues, a fixed creation date and
// documentation links.
class WritersCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writers_test::WriteTestCatalogs(catalogs);
    Configure(report);
  }
  void Configure(ZAXCheckReport& r) {
    ZAXCheckReportTestPeer(r).CreationDateAndVersion() = kDate;
    r.SetDocPath("http://doc/basic.html", "http://doc/codes.html");
  }
  zax_test::ScopedEnv message{"CHECKREP_MESSAGE", nullptr};
  zax_test::ScopedEnv noLink{"CHECKREP_NOLINKONDOC", nullptr};
  writers_test::CatalogFolder catalogs;
  zax_test::TempDir dir;
  std::string file = dir.File("check.txt");
  ZAXCheckReport report{file.c_str(), 0, 0};
  ZAXCheckReportTestPeer peer{report};
};

const std::vector<writers_test::RuleSpec> kSmallCheck = {
    {"ERR01", 2, true, "open", "Face is open"},
    {"ERR02", 1, false, "short", "Edge too short"},
    {"ERR01", 3, true, "open", "Face is open again"},
};

// The whole text report of a check: every line of the head, the blocks, the
// tail, the synthetic box and the final line end of the report file. With
// titles of the designed widths the box is aligned.
TEST_F(WritersCheckTest, WholeTextReportOfASmallCheck) {
  writers_test::Register(report, kSmallCheck);
  report.WriteAfterCheck(0);
  const std::string expected =
      "Created: 2024-05-01 v1.20\n"
      "=== Check begins ===\n"
      "Rule:   1 (ERR01) => Face is open\n"
      "    ~> fixable\n"
      "         --> Prio : 2\n"
      "\n"
      "Rule:   2 (ERR02) => Edge too short\n"
      "    ~> not fixable\n"
      "         --> Prio : 1\n"
      "\n"
      "Rule:   3 (ERR01) => Face is open again\n"
      "    ~> fixable\n"
      "         --> Prio : 3\n"
      "\n"
      "\n"
      "\n"
      "\n"
      "=== Check ends ===\n"
      "\n"
      "\n"
      "+---------------------------------+\n"
      "|        Global Results           |\n"
      "+----------+----------------------+\n"
      "|          |         Errors       |\n"
      "+ Priority +-------+--------------+\n"
      "|          | Found | Can be fixed |\n"
      "+----------+-------+--------------+\n"
      "|  Level 1 |  1    |     0        |\n"
      "+----------+-------+--------------+\n"
      "|  ERR02   |  1    |     0        |\n"
      "+----------+-------+--------------+\n"
      "|  Level 2 |  1    |     1        |\n"
      "+----------+-------+--------------+\n"
      "|  ERR01   |  1    |     1        |\n"
      "+----------+-------+--------------+\n"
      "|  Level 3 |  1    |     1        |\n"
      "+----------+-------+--------------+\n"
      "|  ERR01   |  1    |     1        |\n"
      "+----------+-------+--------------+\n"
      "\n"
      "\n"
      "Fixable codes:  2/3\n"
      "\n";
  const std::string written = zax_test::ReadFile(file);
  EXPECT_EQ(written, expected);
  EXPECT_EQ(peer.JoinedText() + "\n", written);
  EXPECT_EQ(peer.HtmLines().Size(), 0);  // the default format is text only
  std::istringstream lines(written);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("+", 0) == 0 || line.rfind("|", 0) == 0) {
      EXPECT_EQ(line.size(), 35u) << line;
    }
  }
  const int* severities = report.GetSeveritiesTab();
  EXPECT_EQ(std::to_string(severities[0]) + std::to_string(severities[1]) + std::to_string(severities[2]) +
                std::to_string(severities[3]),
            "0111");
}

// The shipped catalogues: the same check gives the product's texts, and with the shipped titles every
// line of the synthetic box is 35 characters wide; the box reads back from the file.
TEST(WritersCheckShipped, WholeTextReportWithTheShippedCatalogues) {
  zax_test::ScopedEnv message("CHECKREP_MESSAGE", nullptr);
  zax_test::ScopedEnv path("ZAX_MSGCATALOG_PATH", ZAX_TEST_CATALOG_DIR);  // the build's copies only
  zax_test::ScopedEnv language("ZAX_LANGUAGE", nullptr);
  ZAXMsgCatalog::SetSearchPath(nullptr);
  zax_test::TempDir dir;
  const std::string file = dir.File("shipped.txt");
  ZAXCheckReport report(file.c_str(), 0, 0);
  ZAXCheckReportTestPeer(report).CreationDateAndVersion() = kDate;
  writers_test::Register(report, kSmallCheck);
  report.WriteAfterCheck(0);
  const std::string box =
      "+---------------------------------+\n"
      "|        Global Results           |\n"
      "+----------+----------------------+\n"
      "|          |         Errors       |\n"
      "+ Priority +-------+--------------+\n"
      "|          | Found | Can be fixed |\n"
      "+----------+-------+--------------+\n"
      "|  Level 1 |  1    |     0        |\n"
      "+----------+-------+--------------+\n"
      "|  ERR02   |  1    |     0        |\n"
      "+----------+-------+--------------+\n"
      "|  Level 2 |  1    |     1        |\n"
      "+----------+-------+--------------+\n"
      "|  ERR01   |  1    |     1        |\n"
      "+----------+-------+--------------+\n"
      "|  Level 3 |  1    |     1        |\n"
      "+----------+-------+--------------+\n"
      "|  ERR01   |  1    |     1        |\n"
      "+----------+-------+--------------+\n";
  EXPECT_EQ(zax_test::ReadFile(file),
            "Creation date: 2024-05-01 v1.20\n"
            "###### Report For Check Process #####\n"
            "Error   1 (ERR01) => Face is open\n"
            "         --> Can be fixed.\n"
            "         --> Priority Level : 2\n"
            "\n"
            "Error   2 (ERR02) => Edge too short\n"
            "         --> Can not be fixed.\n"
            "         --> Priority Level : 1\n"
            "\n"
            "Error   3 (ERR01) => Face is open again\n"
            "         --> Can be fixed.\n"
            "         --> Priority Level : 3\n"
            "\n\n\n\n"
            "###### End of Report For Check Process #####\n"
            "\n\n" +
                box +
                "\n\n"
                "Errors that can be fixed:  2/3\n"
                "\n");
  std::istringstream lines(box);
  std::string line;
  while (std::getline(lines, line)) EXPECT_EQ(line.size(), 35u) << line;
  EXPECT_EQ(std::string(report.GetGlobalStat().ConvertToChar()),
            "Global Results$$"
            "  Level 1   1         0        $"
            "  ERR02     1         0        $"
            "  Level 2   1         1        $"
            "  ERR01     1         1        $"
            "  Level 3   1         1        $"
            "  ERR01     1         1        $"
            "$$Errors that can be fixed:  2/3$$$");
}

// Both formats: the HTML report has the HTML heads with links, the coloured
// severities and the banners; the text report keeps text heads only.
TEST_F(WritersCheckTest, HtmlReportOfASmallCheck) {
  report.SetChkRepReportFormat(0);
  writers_test::Register(report, kSmallCheck);
  report.WriteAfterCheck(1);
  const std::string head = "<TR><TD VALIGN=TOP WIDTH=150><B><FONT COLOR=RED>Rule:";
  EXPECT_EQ(Fragments(peer.HtmLines()),
            "[<BR>Created: 2024-05-01 v1.20]"
            "[<P><TABLE WIDTH=95% BORDER=2><TR><TD "
            "BGCOLOR=CCEEFF><CENTER><B><FONT SIZE=+1>=== Check begins ==="
            "</FONT></B></TABLE>&nbsp<TABLE>]"
            "[" +
                head +
                "   1 (<A HREF= "
                "\"http://doc/codes.html#hj-ERR01\">ERR01</A>)</FONT></B><TD "
                "VALIGN=TOP> "
                "Face is open][    ~> fixable][--> Prio : ][<FONT "
                "COLOR=000080><B> 2][</B></FONT><BR>&nbsp]"
                "[" +
                head +
                "   2 (<A HREF= "
                "\"http://doc/codes.html#hj-ERR02\">ERR02</A>)</FONT></B><TD "
                "VALIGN=TOP> "
                "Edge too short][    ~> not fixable][--> Prio : ][<FONT "
                "COLOR=FF9900><B> 1][</B></FONT><BR>&nbsp]"
                "[" +
                head +
                "   3 (<A HREF= "
                "\"http://doc/codes.html#hj-ERR01\">ERR01</A>)</FONT></B><TD "
                "VALIGN=TOP> "
                "Face is open again][    ~> fixable][--> Prio : ][<FONT "
                "COLOR=339966><B> 3][</B></FONT><BR>&nbsp]"
                "[</TABLE>&nbsp<TABLE WIDTH=95% BORDER=2><TR><TD "
                "BGCOLOR=CCEEFF><CENTER><B><FONT SIZE=+1>"
                "=== Check ends ===</FONT></B></TABLE>]");
  const std::string text = peer.JoinedText();
  EXPECT_EQ(text.find("<"), std::string::npos);
  EXPECT_NE(text.find("Rule:   2 (ERR02) => Edge too short\n"), std::string::npos);
}

// Without the catalogues the built-in texts (with their blanks), the
// missing-message texts and the fallback colour "YELLOW" must be used.
TEST(WritersCheckNoCatalog, BuiltInTextsAndFallbacks) {
  zax_test::ScopedEnv message("CHECKREP_MESSAGE", nullptr);
  writers_test::CatalogFolder empty;
  zax_test::TempDir dir;
  ZAXCheckReport named(dir.File("r.txt").c_str(), 1, 0);
  ZAXCheckReportTestPeer peer(named);
  peer.CreationDateAndVersion() = kDate;
  named.SetChkRepReportFormat(0);
  named.SetDocPath("", "");
  writers_test::Register(named, {{"ERR01", 2, true, "s", "Face is open"}});
  named.WriteAfterCheck(1);
  const std::string date = Missing("Creation.date", "ZAXCheckReport") + kDate;
  const std::string colon = Missing("Rule.Colon", "ZAXCheckReport");
  EXPECT_EQ(Fragments(peer.TxtLines()),
            "[" + date + "][\\n]\n[###### Report For Check Process #####][\\n]\n[" + colon +
                "   1 (ERR01) => Face is open][\\n]\n"
                "[         --> Can be fixed.][\\n]\n"
                "[         --> ][Priority Level][ : ][2][\\n]\n[\\n]\n"
                "[\\n]\n[\\n]\n[\\n]\n[###### End of Report For Check Process "
                "#####][\\n]\n[\\n]\n[\\n]\n");
  EXPECT_EQ(Fragments(peer.HtmLines()), "[<BR>" + date +
                                            "][<P><TABLE WIDTH=95% BORDER=2><TR><TD "
                                            "BGCOLOR=YELLOW><CENTER><B><FONT SIZE=+1>###### Report For "
                                            "Check Process #####</FONT></B></TABLE>&nbsp<TABLE>]"
                                            "[<TR><TD VALIGN=TOP WIDTH=150><B><FONT COLOR=RED>" +
                                            colon +
                                            "   1 (ERR01)</FONT></B><TD VALIGN=TOP> Face is open][         "
                                            "--> Can be fixed.][--> Priority Level : ]"
                                            "[<FONT COLOR=000080><B> "
                                            "2][</B></FONT><BR>&nbsp][</TABLE>&nbsp<TABLE WIDTH=95% "
                                            "BORDER=2><TR><TD "
                                            "BGCOLOR=YELLOW><CENTER><B><FONT SIZE=+1>###### End of Report "
                                            "For Check Process #####</FONT></B>"
                                            "</TABLE>]");

  // Mode 0 without errors ends with the built-in no-error line and four line
  // feeds.
  ZAXCheckReport empty0(dir.File("e.txt").c_str(), 1, 0);
  ZAXCheckReportTestPeer emptyPeer(empty0);
  empty0.WriteAfterCheck(0);
  const std::string text = Fragments(emptyPeer.TxtLines());
  EXPECT_EQ(text.substr(text.size() - std::string("[No error detected][\\n]\n[\\n]\n[\\n]\n[\\n]\n").size()),
            "[No error detected][\\n]\n[\\n]\n[\\n]\n[\\n]\n");
}

// The message level chooses the messages and the line breaks of a block; level
// 3 keeps the short message, the indented error message and the fixability on
// one line.
TEST_F(WritersCheckTest, MessageLevelsChooseTheMessages) {
  struct Case {
    int level;
    const char* text;
    const char* html;
  };
  const Case cases[] = {
      {1, "[Rule:   1 (ERR01) => Err<1>][\\n]\n[    ~> fixable][\\n]\n", "> Err&lt;1&gt;][    ~> fixable]"},
      {0, "[Rule:   1 (ERR01) => Err<1>][\\n]\n[    ~> fixable][\\n]\n", "> Err&lt;1&gt;][    ~> fixable]"},
      {2, "[Rule:   1 (ERR01) => Short<1>][\\n]\n[    ~> fixable][\\n]\n",
       "> Short&lt;1&gt;][    ~> fixable]"},
      {3,
       "[Rule:   1 (ERR01) => Short<1>][         Err<1>][    ~> "
       "fixable][\\n]\n",
       "> Short&lt;1&gt;][         Err&lt;1&gt;][    ~> fixable]"},
      {7,
       "[Rule:   1 (ERR01) => Short<1>][         Err<1>][    ~> "
       "fixable][\\n]\n",
       "> Short&lt;1&gt;][         Err&lt;1&gt;][    ~> fixable]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    ZAXCheckReport local(file.c_str(), 1, 0);
    ZAXCheckReportTestPeer localPeer(local);
    Configure(local);
    local.SetChkRepReportFormat(0);
    localPeer.MessageLevel() = c.level;
    writers_test::Register(local, {{"ERR01", 1, true, "Short<1>", "Err<1>"}});
    local.WriteAfterCheck(1);
    const std::string text = Fragments(localPeer.TxtLines());
    EXPECT_NE(text.find(std::string("[=== Check begins ===][\\n]\n") + c.text + "[         --> ]"),
              std::string::npos)
        << text;
    EXPECT_NE(Fragments(localPeer.HtmLines()).find(c.html), std::string::npos);
  }
}

// Severities outside 0 to 3 must be printed, counted and coloured as their
// clamped value, and a stream of quality "K7Native" must make every error not
// fixable whatever the rule says.
TEST_F(WritersCheckTest, SeverityClampAndK7Native) {
  struct Case {
    short severity;
    const char* quality;
    const char* text;
    const char* html;
    int counter;
    const char* total;
  };
  const Case cases[] = {
      {7, "", "[    ~> fixable][\\n]\n[         --> ][Prio][ : ][3]", "[<FONT COLOR=339966><B> 3]", 3,
       "Fixable codes:  1/1"},
      {-2, "", "[    ~> fixable][\\n]\n[         --> ][Prio][ : ][0]", "[<FONT COLOR=BLACK><B> 0]", 0,
       "Fixable codes:  1/1"},
      {2, "K7Native", "[    ~> not fixable][\\n]\n[         --> ][Prio][ : ][2]",
       "[<FONT COLOR=000080><B> 2]", 2, "Fixable codes:  0/1"},
      {2, "K7Native ", "[    ~> fixable][\\n]\n[         --> ][Prio][ : ][2]", "[<FONT COLOR=000080><B> 2]",
       2, "Fixable codes:  1/1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.severity) + " '" + c.quality + "'");
    ZAXCheckReport local(file.c_str(), 1, 0);
    ZAXCheckReportTestPeer localPeer(local);
    Configure(local);
    local.SetChkRepReportFormat(0);
    localPeer.StreamQuality() = c.quality;
    writers_test::Register(local, {{"ERR01", c.severity, true}});
    local.WriteAfterCheck(0);
    EXPECT_NE(Fragments(localPeer.TxtLines()).find(c.text), std::string::npos);
    EXPECT_NE(Fragments(localPeer.HtmLines()).find(c.html), std::string::npos);
    EXPECT_EQ(local.GetSeveritiesTab()[c.counter], 1);
    EXPECT_NE(localPeer.JoinedText().find(std::string("|  Level ") + std::to_string(c.counter) + " |"),
              std::string::npos);
    EXPECT_NE(localPeer.JoinedText().find(c.total), std::string::npos);
  }
}

// An empty rule slot is skipped but still counts in the number of errors; the
// statistics lists then do not fit the rule list, and the plain summary must
// replace the synthetic report.
TEST_F(WritersCheckTest, EmptySlotLeadsToThePlainSummary) {
  report.SetChkRepReportFormat(0);
  writers_test::Register(report, {{"ERR01", 2, true}, {"ERR02", 1, false}, {"ERR03", 2, false}});
  writers_test::ClearSlot(report, 2);
  report.WriteAfterCheck(0);
  const std::string text = Fragments(peer.TxtLines());
  EXPECT_EQ(text.find("(ERR02)"), std::string::npos);
  EXPECT_NE(text.find("[Rule:   3 (ERR03) => error]"), std::string::npos);
  const std::string tail =
      "[=== Check ends ===][\\n]\n[\\n]\n[\\n]\n[Prio 2 : "
      "2][\\n]\n[\\n]\n[\\n]\n[Fixable:     1 /     3][\\n]\n";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  const std::string html = Fragments(peer.HtmLines());
  const std::string htmlTail =
      "=== Check ends ===</FONT></B></TABLE>]"
      "[<P><B><FONT COLOR=RED>Internal Error while building the Check "
      "Synthetic report</B></FONT></P>]"
      "[Prio 2 : 2][Fixable:     1 /     3]";
  EXPECT_EQ(html.substr(html.size() - htmlTail.size()), htmlTail);
  EXPECT_EQ(Lists(),
            "codes: ERR01 ERR03 fix: 1 0 prio: 2 2");  // the failed statistics
                                                       // leave the lists

  // A second call doubles the severity counters, and its summary shows the
  // doubled counts.
  report.WriteAfterCheck(0);
  const std::string again = Fragments(peer.TxtLines());
  EXPECT_NE(again.rfind("[Prio 2 : 4][\\n]\n"), std::string::npos);
}

// Without errors, mode 0 ends with the no-error line and four line feeds and
// does not write the statistics; other modes end after the closing lines.
TEST_F(WritersCheckTest, NoRuleListEndsWithTheNoErrorLineInMode0Only) {
  for (short mode : {0, 1}) {
    SCOPED_TRACE(mode);
    ZAXCheckReport local(file.c_str(), 1, 0);
    ZAXCheckReportTestPeer localPeer(local);
    Configure(local);
    local.SetChkRepReportFormat(3);
    local.WriteAfterCheck(mode);
    EXPECT_EQ(Fragments(localPeer.TxtLines()),
              std::string("[Created: 2024-05-01 v1.20][\\n]\n[=== Check begins "
                          "===][\\n]\n[\\n]\n[\\n]\n[\\n]\n"
                          "[=== Check ends ===][\\n]\n[\\n]\n[\\n]\n") +
                  (mode == 0 ? "[Nothing found][\\n]\n[\\n]\n[\\n]\n[\\n]\n" : ""));
    const std::string html = Fragments(localPeer.HtmLines());
    EXPECT_EQ(html.find("Nothing found") != std::string::npos, mode == 0);
    EXPECT_EQ(html.find("CHECKREP_GLOBALSTAT"), std::string::npos);
  }
}

// Mode 0 must refill the statistics lists; other modes must leave them as the
// last writer left them and write no synthetic report. A report without a name
// writes nothing but mode 0 still empties them.
TEST_F(WritersCheckTest, ModesAndTheStatisticsLists) {
  writers_test::Register(report, {{"ERR01", 2, true}, {"ERR02", 1, false}});
  SeedEntry("OLD01", 1, 3);
  report.WriteAfterCheck(1);
  EXPECT_EQ(Lists(), "codes: OLD01 fix: 1 prio: 3");
  EXPECT_EQ(peer.JoinedText().find("Global Results"), std::string::npos);

  ZAXCheckReport unnamed(nullptr, 0, 0);
  ZAXCheckReportTestPeer unnamedPeer(unnamed);
  unnamed.SetChkRepReportFormat(0);
  writers_test::Register(unnamed, {{"ERR01", 2, true}});
  SeedEntry("OLD01", 1, 3);
  unnamed.WriteAfterCheck(0);
  EXPECT_EQ(unnamedPeer.TxtLines().Size(), 0);
  EXPECT_EQ(unnamedPeer.HtmLines().Size(), 0);
  EXPECT_EQ(Lists(), "codes: fix: prio:");
}

// Values from rules and documents go into the HTML report: every one of & < > "
// ' in a code, a short and an error message, a link and the creation date must
// be escaped there and kept raw in the text.
TEST_F(WritersCheckTest, HtmlEscapesValuesAndTextKeepsThemRaw) {
  report.SetChkRepReportFormat(0);
  report.SetDocPath("", "http://doc/p.html?a=1&b='2'");
  peer.MessageLevel() = 3;
  peer.CreationDateAndVersion() = "V<5>&'\"";
  writers_test::Register(report, {{"E<&>\"'", 2, true, "s&<>\"'", "e&<>\"'"}});
  report.WriteAfterCheck(1);
  const ZAXListValZAXUnicodeString& html = peer.HtmLines();
  ASSERT_GE(html.Size(), 4);
  EXPECT_STREQ(html[1].ConvertToChar(), "<BR>Created: V&lt;5&gt;&amp;&#39;&quot;");
  EXPECT_STREQ(html[3].ConvertToChar(),
               "<TR><TD VALIGN=TOP WIDTH=150><B><FONT COLOR=RED>Rule:   1 (<A "
               "HREF= \"http://doc/p.html?a=1&amp;b="
               "&#39;2&#39;#hj-E&lt;&amp;&gt;&quot;&#39;\">E&lt;&amp;&gt;&quot;"
               "&#39;</A>)</FONT></B><TD VALIGN=TOP> "
               "s&amp;&lt;&gt;&quot;&#39;");
  EXPECT_STREQ(html[4].ConvertToChar(), "         e&amp;&lt;&gt;&quot;&#39;");
  EXPECT_EQ(Fragments(peer.TxtLines())
                .find("[Created: V<5>&'\"][\\n]\n[=== Check begins "
                      "===][\\n]\n[Rule:   1 (E<&>\"') => s&<>\"']"
                      "[         e&<>\"'][    ~> fixable][\\n]\n"),
            0u);
  EXPECT_STREQ(report.GetAbsoluteErrorLink("E<&>\"'").ConvertToChar(),
               "http://doc/p.html?a=1&b='2'#hj-E<&>\"'");
  EXPECT_NE(zax_test::ReadFile(file).find("Rule:   1 (E<&>\"') => s&<>\"'         e&<>\"'    ~> fixable\n"),
            std::string::npos);
}

// Catches an error head whose link differs from GetAbsoluteErrorLink's answer, escaped: the code "Basic"
// links the basic page, an empty code the page itself, and without a page of codes only "Basic" links.
TEST_F(WritersCheckTest, ErrorHeadLinksAsGetAbsoluteErrorLinkAnswers) {
  struct Case {
    const char* basicPath;
    const char* docPath;
    const char* code;
    const char* head;  // the error head after "Rule:   1 "
  };
  const Case cases[] = {
      {"b?x&1", "d?y&2", "Basic", "(<A HREF= \"b?x&amp;1\">Basic</A>)"},
      {"b?x&1", "d?y&2", "", "(<A HREF= \"d?y&amp;2\"></A>)"},
      {"b?x&1", "d?y&2", "C<1", "(<A HREF= \"d?y&amp;2#hj-C&lt;1\">C&lt;1</A>)"},
      {"b?x&1", "", "Basic", "(<A HREF= \"b?x&amp;1\">Basic</A>)"},
      {"b?x&1", "", "C<1", "(C&lt;1)"},
      {"", "d?y&2", "Basic", "(Basic)"},
      {"", "", "", "()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.basicPath) + " | " + c.docPath + " | " + c.code);
    ZAXCheckReport local(file.c_str(), 1, 0);
    ZAXCheckReportTestPeer localPeer(local);
    Configure(local);
    local.SetChkRepReportFormat(2);
    local.SetDocPath(c.basicPath, c.docPath);
    writers_test::Register(local, {{c.code, 1, true, "s", "e"}});
    local.WriteAfterCheck(1);
    const ZAXListValZAXUnicodeString html = localPeer.HtmLines();
    ASSERT_GE(html.Size(), 3);
    EXPECT_EQ(html[3].Utf8(), std::string("<TR><TD VALIGN=TOP WIDTH=150><B><FONT COLOR=RED>Rule:   1 ") +
                                  c.head + "</FONT></B><TD VALIGN=TOP> e");
  }
}

// The trace of a check run: enter and leave around the run, its decisions and
// the statistics' own level, nested one step deeper.
TEST_F(WritersCheckTest, TraceOfACheckRun) {
  writers_test::Register(report, {{"ERR01", 2, true}});
  zax_test::TraceCapture trace(CheckRepTrace);
  report.WriteAfterCheck(0);
  EXPECT_EQ(trace.Text(),
            "--> ZAXCheckReport:WriteAfterCheck\n"
            "  --- Read the GenHtmlCheckRep catalog NLS strings\n"
            "  --- ZAXCheckReport:WriteAfterCheck - ReportName=<" +
                file +
                ">\n"
                "  --- Build the html ressources\n"
                "  --- ChkRep replay date: <Created: 2024-05-01 v1.20>\n"
                "  --- WriteAfterCheck Loop on the 1 errors detected\n"
                "  --- Buid info for Error [1]\n"
                "  --- WriteAfterCheck Add RuleCode[1] =<ERR01>\n"
                "  --- WriteAfterCheck Add Priorities[1] =<2>\n"
                "  --> WriteGlobalStatistics - fromClean=0\n"
                "    --- WriteGlobalStatistics Rule [1] <ERR01>\n"
                "  <-- GlobalStatistics successfully computed\n"
                "<-- ZAXCheckReport:WriteAfterCheck\n");
}

// An error number wider than "%4d" must be printed in full, not cut.
TEST_F(WritersCheckTest, LargeErrorNumbersArePrintedInFull) {
  std::vector<writers_test::RuleSpec> specs(12345, {"ERR01", 1, false});
  writers_test::Register(report, specs);
  report.WriteAfterCheck(1);
  const std::string text = peer.JoinedText();
  EXPECT_NE(text.find("Rule: 999 (ERR01)"), std::string::npos);
  EXPECT_NE(text.find("Rule:12345 (ERR01)"), std::string::npos);
}

// ---- Short check report
// ---------------------------------------------------------------------------

// Without errors the short report is the date line and the no-error line, in
// every mode and also for a report without a name; the no-error text comes
// through the message reader.
TEST_F(WritersCheckTest, ShortReportWithoutErrors) {
  for (short mode : {0, 1}) {
    SCOPED_TRACE(mode);
    ZAXCheckReport unnamed(nullptr, 1, 0);
    ZAXCheckReportTestPeer unnamedPeer(unnamed);
    Configure(unnamed);
    unnamed.SetChkRepReportFormat(0);
    unnamed.NonVerboseWriteAfterCheck(mode);
    EXPECT_EQ(Fragments(unnamedPeer.TxtLines()),
              "[Created: 2024-05-01 v1.20][\\n]\n[Nothing "
              "found][\\n]\n[\\n]\n[\\n]\n[\\n]\n");
    EXPECT_EQ(Fragments(unnamedPeer.HtmLines()), "[<BR>Created: 2024-05-01 v1.20][Nothing found]");
  }
  writers_test::CatalogFolder none;
  ZAXCheckReport bare(nullptr, 1, 0);
  ZAXCheckReportTestPeer barePeer(bare);
  bare.NonVerboseWriteAfterCheck(0);
  EXPECT_NE(Fragments(barePeer.TxtLines()).find("[" + Missing("MESS_NOERR", "GenHtmlCheckRep") + "]"),
            std::string::npos);
}

// Mode 0 fills the lists from the errors and ends with the synthetic report;
// another mode must write the synthetic report of what an earlier writer left
// in the lists.
TEST_F(WritersCheckTest, ShortReportWritesTheSyntheticReport) {
  writers_test::Register(report, kSmallCheck);
  zax_test::TraceCapture trace(CheckRepTrace);
  report.NonVerboseWriteAfterCheck(0);
  EXPECT_EQ(trace.Lines().front(), "--- ZAXCheckReport:NonVerboseWriteAfterCheck");
  EXPECT_TRUE(trace.Contains("--- NonVerboseWriteAfterCheck Add Priorities[3] =<3>"));
  EXPECT_TRUE(trace.Contains("--- NonVerboseWriteAfterCheck Loop on the 3 errors detected"));
  const std::string written = zax_test::ReadFile(file);
  EXPECT_EQ(written.substr(0, 62),
            "Created: 2024-05-01 v1.20\n"
            "+---------------------------------+\n");
  EXPECT_NE(written.find("|  Level 1 |  1    |     0        |\n"), std::string::npos);
  EXPECT_NE(written.find("Fixable codes:  2/3\n\n"), std::string::npos);
  EXPECT_EQ(report.GetSeveritiesTab()[1] + report.GetSeveritiesTab()[2] + report.GetSeveritiesTab()[3], 3);

  ZAXCheckReport later(nullptr, 1, 0);
  ZAXCheckReportTestPeer laterPeer(later);
  Configure(later);
  writers_test::Register(later, {{"NEW01", 0, false}, {"NEW02", 0, false}});
  SeedEntry("OLD01", 1, 3);
  SeedEntry("OLD02", 1, 3);
  later.NonVerboseWriteAfterCheck(1);
  const std::string text = laterPeer.JoinedText();
  EXPECT_NE(text.find("|  OLD01   |  1    |     1        |"), std::string::npos);
  EXPECT_EQ(text.find("NEW01"), std::string::npos);
  EXPECT_EQ(later.GetSeveritiesTab()[0], 2);
}

// Every slot empty still counts: the statistics are attempted (and fail)
// instead of the no-error line; a stream of quality "K7Native" lists every
// error as not fixable.
TEST_F(WritersCheckTest, ShortReportEmptySlotsAndK7Native) {
  report.SetChkRepReportFormat(0);
  writers_test::Register(report, {{"ERR01", 2, true}});
  writers_test::ClearSlot(report, 1);
  report.NonVerboseWriteAfterCheck(0);
  EXPECT_EQ(Fragments(peer.TxtLines()), "[Created: 2024-05-01 v1.20][\\n]\n");
  EXPECT_EQ(Fragments(peer.HtmLines()),
            "[<BR>Created: 2024-05-01 v1.20]"
            "[<P><B><FONT COLOR=RED>Internal Error while building the Check "
            "Synthetic report</B></FONT></P>]");

  ZAXCheckReport native(nullptr, 1, 0);
  ZAXCheckReportTestPeer nativePeer(native);
  Configure(native);
  nativePeer.StreamQuality() = "K7Native";
  writers_test::Register(native, {{"ERR01", 2, true}, {"ERR02", 1, true}, {"ERR03", 1, true}});
  writers_test::ClearSlot(native,
                          3);  // keeps the lists after the failed statistics, to inspect them
  native.NonVerboseWriteAfterCheck(0);
  EXPECT_EQ(Lists(), "codes: ERR01 ERR02 fix: 0 0 prio: 2 1");
}

// ---- Texts shared between reports
// ---------------------------------------------------------------------------

// A report on `path` (without report file) of kSmallCheck in text and HTML, configured as the
// fixture's; its text and HTML joined.
std::string SmallCheckReport(const std::string& path, bool verbose) {
  ZAXCheckReport r(path.c_str(), 1, 0);
  ZAXCheckReportTestPeer p(r);
  p.CreationDateAndVersion() = kDate;
  r.SetDocPath("http://doc/basic.html", "http://doc/codes.html");
  r.SetChkRepReportFormat(0);
  writers_test::Register(r, kSmallCheck);
  if (verbose) {
    r.WriteAfterCheck(0);
  } else {
    r.NonVerboseWriteAfterCheck(0);
  }
  return p.JoinedText() + "\n" + Fragments(p.HtmLines());
}

// The texts are kept between reports: a report written after the catalogues change (a language
// change, another folder) must show every new text and none of the old, in both reports, and going
// back must give the first report again.
TEST_F(WritersCheckTest, EveryTextFollowsACatalogueChangeBetweenReports) {
  for (const bool verbose : {true, false}) {
    SCOPED_TRACE(verbose ? "verbose" : "short");
    writers_test::WriteTestCatalogs(catalogs);
    const std::string before = SmallCheckReport(file, verbose);
    catalogs.Write("GenHtmlCheckRep.msgcat",
                   "MESS_BEGCHECK = \"*** start ***\";\n"
                   "MESS_ENDCHECK = \"*** stop ***\";\n"
                   "MESS_FIXED = \"    => repairable\";\n"
                   "MESS_UNFIXED = \"    => stays\";\n"
                   "MESS_SEVERITY = \"Sev\";\n"
                   "MESS_CANBECORR = \"Repairable: \";\n"
                   "MESS_NOERR = \"Clean\";\n"
                   "CheckRep.Global.Results = \"All Totals\";\n"
                   "Found.Report.Title = \"Seen\";\n"
                   "Errors.Report.Title = \"Faults\";\n"
                   "Priority.Report.Title = \"Rank\";\n"
                   "CanBeFixed.Report.Title = \"Mendable\";\n"
                   "Corrected.Report.Title = \"Done\";\n"
                   "Level.Report.Title = \"Tier\";\n"
                   "Report.Codes.CanBeFixed = \"Mendable codes\";\n"
                   "Report.Codes.Fixed = \"Done codes\";\n");
    catalogs.Write("ZAXCheckReport.msgcat", "Rule.Colon = \"No.\";\nCreation.date = \"Made: \";\n");
    catalogs.Write("ZAXRUXReportHtml.rsccat", "GlobalStatistics.BackGound.Color = \"ABCDEF\";\n");
    const std::string after = SmallCheckReport(file, verbose);
    std::vector<std::string> added = {
        "Made: 2024-05-01", "All Totals",           "Seen",  "Faults", "Rank", "Mendable",
        "|  Tier 1 |",      "Mendable codes:  2/3", "ABCDEF"};
    std::vector<std::string> gone = {"Created:",     "Global Results", "Found",         "Errors", "Priority",
                                     "Can be fixed", "Level",          "Fixable codes", "CCEEFF"};
    if (verbose) {
      added.insert(added.end(), {"*** start ***", "*** stop ***", "No.   1 (ERR01) => Face is open",
                                 "    => repairable", "    => stays", "--> Sev : 2", "--> Sev : 1"});
      gone.insert(gone.end(), {"=== Check", "~>", "Prio", "Rule:"});
    }
    for (const std::string& text : added) EXPECT_NE(after.find(text), std::string::npos) << text;
    for (const std::string& text : gone) EXPECT_EQ(after.find(text), std::string::npos) << text;
    writers_test::WriteTestCatalogs(catalogs);
    EXPECT_EQ(SmallCheckReport(file, verbose), before);
  }
}

// The catalogue's trace lines belong to every report, not only to the one that first read the texts.
TEST_F(WritersCheckTest, EveryReportTracesItsCatalogue) {
  std::vector<std::string> traces;
  for (int k = 0; k < 2; ++k) {
    ZAXCheckReport r(file.c_str(), 1, 0);
    ZAXCheckReportTestPeer(r).CreationDateAndVersion() = kDate;
    writers_test::Register(r, {{"ERR01", 2, true}});
    zax_test::TraceCapture trace(CheckRepTrace);
    r.WriteAfterCheck(0);
    traces.push_back(trace.Text());
  }
  EXPECT_NE(traces[0].find("--- Read the GenHtmlCheckRep catalog NLS strings\n"), std::string::npos);
  EXPECT_EQ(traces[1], traces[0]);
}

// A catalogue reads the language when it is first used. The short report without errors uses no
// resource catalogue, so the banner colour that a later full report shows must be the one of the
// language in force at that later time, not at the short report's.
TEST_F(WritersCheckTest, ShortReportLeavesTheCataloguesItDoesNotUseUnread) {
  std::filesystem::create_directories(catalogs.Path() + "/fr");
  catalogs.Write("fr/ZAXRUXReportHtml.rsccat", "GlobalStatistics.BackGound.Color = \"FR0000\";\n");
  ZAXCheckReport quiet(nullptr, 1, 0);
  Configure(quiet);
  quiet.NonVerboseWriteAfterCheck(1);
  EXPECT_NE(ZAXCheckReportTestPeer(quiet).JoinedText().find("Nothing found"), std::string::npos);
  zax_test::ScopedEnv language("ZAX_LANGUAGE", "fr");
  const std::string full = SmallCheckReport(file, true);
  EXPECT_NE(full.find("BGCOLOR=FR0000"), std::string::npos);
  EXPECT_EQ(full.find("CCEEFF"), std::string::npos);
}

}  // namespace
