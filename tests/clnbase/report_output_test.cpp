// Report output: the format switch, fetching and flushing, the report file
// append and its faults, the documentation links, the synthetic table's header
// and the shared report vocabulary.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdio>

#include <regex>
#include <string>
#include <string_view>

#include "CheckRepTrace.h"
#include "WritersTestSupport.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportTestPeer.h"
#include "ZAXClnBaseTesting.h"

namespace {

using writers_test::Fragments;

// A format code read as the wrong bits would produce (or drop) a whole report.
TEST(WritersOutput, FormatCodesSetTheFlags) {
  struct Case {
    int format;
    int htm;
    int txt;
    const char* trace;
  };
  const Case cases[] = {
      {0, 1, 1, "--- ZAXCheckReport:SetChkRepReportFormat 0 => htm=1 Txt=1"},
      {1, 0, 1, "--- ZAXCheckReport:SetChkRepReportFormat 1 => htm=0 Txt=1"},
      {2, 1, 0, "--- ZAXCheckReport:SetChkRepReportFormat 0 => htm=1 Txt=0"},
      {3, 1, 1, "--- ZAXCheckReport:SetChkRepReportFormat 1 => htm=1 Txt=1"},
      {75186, 0, 0, "--- ZAXCheckReport:SetChkRepReportFormat  75186 value -> XML format"},
      {-1, 0, 1, "*** ZAXCheckReport:SetChkRepReportFormat invalid -1 value"},
      {4, 0, 1, "*** ZAXCheckReport:SetChkRepReportFormat invalid 4 value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    ZAXCheckReport report(nullptr, 1, 0);
    ZAXCheckReportTestPeer peer(report);
    report.SetChkRepReportFormat(3);  // start from both flags on
    zax_test::TraceCapture trace(CheckRepTrace);
    report.SetChkRepReportFormat(c.format);
    EXPECT_EQ(peer.HtmFormat(), c.htm);
    EXPECT_EQ(peer.TxtFormat(), c.txt);
    EXPECT_EQ(trace.Text(), std::string(c.trace) + "\n");
  }
}

// Which sequence is returned depends on the format and which one is emptied on
// the flush alone.
TEST(WritersOutput, GetReportandFlushReturnsOneAndEmptiesOne) {
  struct Case {
    int format;
    int flush;
    const char* returned;
    const char* remaining;
  };
  const Case cases[] = {
      {0, 0, "[t1][t2]", "txt: htm:[h1]"}, {1, 1, "[h1]", "txt:[t1][t2] htm:"},
      {1, 0, "[h1]", "txt: htm:[h1]"},     {0, 1, "[t1][t2]", "txt:[t1][t2] htm:"},
      {2, 5, "[h1]", "txt:[t1][t2] htm:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + "," + std::to_string(c.flush));
    ZAXCheckReport report(nullptr, 1, 0);
    ZAXCheckReportTestPeer peer(report);
    peer.TxtLines().Append("t1");
    peer.TxtLines().Append("t2");
    peer.HtmLines().Append("h1");
    EXPECT_EQ(Fragments(report.GetReportandFlush(c.format, c.flush)), c.returned);
    EXPECT_EQ("txt:" + Fragments(peer.TxtLines()) + " htm:" + Fragments(peer.HtmLines()), c.remaining);
  }
  ZAXCheckReport fresh(nullptr, 1, 0);
  EXPECT_EQ(fresh.GetReportandFlush(0, 0).Size(), 0);
  EXPECT_EQ(fresh.GetReportandFlush(1, 1).Size(), 0);

  ZAXCheckReport traced(nullptr, 1, 0);
  ZAXCheckReportTestPeer(traced).HtmLines().Append("h");
  zax_test::TraceCapture trace(CheckRepTrace);
  (void)traced.GetReportandFlush(1, 0);
  (void)traced.GetReportandFlush(0, 1);
  EXPECT_EQ(trace.Text(),
            "--- ZAXCheckReport:GetReportandFlush[fmt 1] the 1 "
            "htm lines with flush= 0\n"
            "--- ZAXCheckReport:GetReportandFlush[fmt 0] the 0 "
            "txt lines with flush= 1\n");
}

// The joined report must be the bytes of the list's C strings end to end (a fragment holding a NUL
// gives its text up to the NUL; an empty one gives nothing), from the same sequence, with the same
// sequence emptied and the same trace line as GetReportandFlush.
TEST(WritersOutput, GetJoinedReportandFlushJoinsWhatGetReportandFlushAnswers) {
  struct Case {
    int format;
    int flush;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}, {2, 5}};
  const auto fill = [](ZAXCheckReport& report) {
    ZAXCheckReportTestPeer peer(report);
    peer.TxtLines().Append("t1");
    peer.TxtLines().Append(ZAXUnicodeString("cut\0off", 7));
    peer.TxtLines().Append("");
    peer.TxtLines().Append("\n");
    peer.TxtLines().Append(ZAXUnicodeString(std::string(3000, 'L')));  // larger than the first block
    peer.TxtLines().Append("t2");
    peer.HtmLines().Append("<h1>");
    peer.HtmLines().Append(ZAXUnicodeString("\0hidden", 7));
    peer.HtmLines().Append("&nbsp");
  };
  const auto cStrings = [](const ZAXListValZAXUnicodeString& list) {
    std::string joined;
    for (int i = 1; i <= list.Size(); ++i) joined += list[i].ConvertToChar();
    return joined;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + "," + std::to_string(c.flush));
    ZAXCheckReport listed(nullptr, 1, 0);
    ZAXCheckReport joined(nullptr, 1, 0);
    fill(listed);
    fill(joined);
    ZAXCheckReportTestPeer listedPeer(listed);
    ZAXCheckReportTestPeer joinedPeer(joined);
    std::string listTrace;
    std::string expected;
    {
      zax_test::TraceCapture trace(CheckRepTrace);
      expected = cStrings(listed.GetReportandFlush(c.format, c.flush));
      listTrace = trace.Text();
    }
    zax_test::TraceCapture trace(CheckRepTrace);
    const ZAXUnicodeString text = joined.GetJoinedReportandFlush(c.format, c.flush);
    EXPECT_EQ(text.Utf8(), expected);
    EXPECT_EQ(trace.Text(), listTrace);
    EXPECT_EQ(Fragments(joinedPeer.TxtLines()), Fragments(listedPeer.TxtLines()));
    EXPECT_EQ(Fragments(joinedPeer.HtmLines()), Fragments(listedPeer.HtmLines()));
  }
  ZAXCheckReport report(nullptr, 1, 0);
  fill(report);
  EXPECT_EQ(report.GetJoinedReportandFlush(0, 1).Utf8(), "t1cut\n" + std::string(3000, 'L') + "t2");
  EXPECT_EQ(report.GetJoinedReportandFlush(1, 0).Utf8(), "");  // the flush above emptied the HTML report
  EXPECT_EQ(report.GetJoinedReportandFlush(0, 0).Utf8(), "");  // and this one's the text report
}

class WritersReportFileTest : public ::testing::Test {
 protected:
  void SetUp() override { writers_test::WriteTestCatalogs(catalogs); }
  // A report on `path` with one error and a fixed date, its text report written
  // once by the check.
  void Check(ZAXCheckReport& report) {
    ZAXCheckReportTestPeer(report).CreationDateAndVersion() = "2024-05-01";
    writers_test::Register(report, {{"ERR01", 1, true}});
    report.WriteAfterCheck(1);
  }
  writers_test::CatalogFolder catalogs;
  zax_test::TempDir dir;
};

// The file must receive the concatenation of every text element and one line
// end per call, after its earlier content; without a flush the second call
// appends the first report again.
TEST_F(WritersReportFileTest, AppendsTheWholeTextReportEachCall) {
  const std::string path = dir.File("report.txt");
  zax_test::WriteFile(path, "EARLIER\n");
  ZAXCheckReport report(path.c_str(), 0, 0);
  ZAXCheckReportTestPeer peer(report);
  Check(report);
  const std::string first = peer.JoinedText();
  EXPECT_EQ(first.substr(0, 11), "Created: 20");
  EXPECT_EQ(zax_test::ReadFile(path), "EARLIER\n" + first + "\n");
  report.WriteAfterCheck(1);
  const std::string both = peer.JoinedText();
  EXPECT_EQ(both.substr(0, first.size()), first);
  EXPECT_EQ(zax_test::ReadFile(path), "EARLIER\n" + first + "\n" + both + "\n");
  (void)report.GetReportandFlush(0, 0);
  report.NonVerboseWriteAfterCheck(1);
  EXPECT_EQ(zax_test::ReadFile(path), "EARLIER\n" + first + "\n" + both + "\n" + peer.JoinedText() + "\n");
}

// The append gathers elements into blocks: elements that straddle a block boundary or are larger than
// a block must still reach the file whole and in order.
TEST_F(WritersReportFileTest, LargeElementsKeepTheirOrder) {
  const std::string path = dir.File("large.txt");
  ZAXCheckReport report(path.c_str(), 0, 0);
  ZAXCheckReportTestPeer peer(report);
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    const std::string element = std::string(100000 + i, static_cast<char>('a' + i % 26)) + "\n";
    peer.TxtLines().Append(element.c_str());
    expected += element;
    if (i == 20) {
      const std::string huge(3 << 20, 'Z');
      peer.TxtLines().Append(huge.c_str());
      expected += huge;
    }
  }
  report.NonVerboseWriteAfterCheck(1);
  EXPECT_TRUE(zax_test::ReadFile(path) == expected + peer.JoinedText().substr(expected.size()) + "\n");
  EXPECT_EQ(zax_test::ReadFile(path).size(), peer.JoinedText().size() + 1);
}

// Elements reach the file in their C-string form: an element holding a NUL is written up to it, while
// the text report itself keeps the element whole.
TEST_F(WritersReportFileTest, ElementsAreWrittenAsCStrings) {
  const std::string path = dir.File("nul.txt");
  ZAXCheckReport report(path.c_str(), 0, 0);
  ZAXCheckReportTestPeer peer(report);
  peer.TxtLines().Append(ZAXUnicodeString("ab\0cd", 5));
  peer.TxtLines().Append(ZAXUnicodeString("\0x", 2));
  peer.TxtLines().Append("ef");
  report.NonVerboseWriteAfterCheck(1);
  const std::string written = zax_test::ReadFile(path);
  EXPECT_EQ(written.find('\0'), std::string::npos);
  EXPECT_EQ(written.substr(0, 4), "abef");
  EXPECT_EQ(peer.TxtLines()[1].Utf8().size(), 5u);
}

// Catches a compact sequence that loses, reorders or cuts fragments where its storage blocks end: about
// 3 MiB of fragments of 0 to 70000 bytes (some holding NULs) must come back as the same list, from the
// report and from its copy, and the file bytes must be each fragment up to its first NUL, block
// boundaries or not.
using ReportSequence = WritersReportFileTest;
TEST_F(ReportSequence, FragmentsSurviveBlockBoundaries) {
  const std::string path = dir.File("blocks.txt");
  ZAXCheckReport report(path.c_str(), 0, 0);
  ZAXCheckReportTestPeer peer(report);
  ZAXListValZAXUnicodeString expected;
  std::string fileBytes;
  unsigned seed = 12345;
  for (int i = 0; i < 4000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t size = (seed >> 8) % 11 == 0 ? (seed >> 4) % 70000 : (seed >> 12) % 40;
    std::string fragment(size, static_cast<char>('a' + i % 26));
    if (size > 3 && i % 7 == 0) fragment[size / 2] = '\0';
    peer.TxtLines().Append(ZAXUnicodeString(fragment));
    expected.Append(ZAXUnicodeString(fragment));
    fileBytes += fragment.substr(0, fragment.find('\0'));
  }
  const ZAXListValZAXUnicodeString list = peer.TxtLines();
  ASSERT_EQ(list.Size(), expected.Size());
  for (int i = 1; i <= list.Size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(list[i].Utf8(), expected[i].Utf8());
  }
  const ZAXCheckReport copy(report);
  EXPECT_EQ(ZAXClnBaseTesting::Fragments(copy, ZAXClnBaseTesting::Sequence::kText) == expected, 1);
  // The writer appends its own fragments after these, then the whole sequence goes to the file.
  report.NonVerboseWriteAfterCheck(1);
  const ZAXListValZAXUnicodeString all = peer.TxtLines();
  std::string tail;
  for (int i = expected.Size() + 1; i <= all.Size(); ++i) tail += all[i].Utf8();
  EXPECT_TRUE(zax_test::ReadFile(path) == fileBytes + tail + "\n");
}

// A report file created by the append or already there, directly or through a link (to a file, or
// dangling, whose target the append creates), must get the report after what it held, with the
// permissions of a new file; a folder named as the report file is refused with its reason.
TEST_F(WritersReportFileTest, NewExistingAndLinkedReportFiles) {
  struct Case {
    const char* name;
    const char* before;  // content of the target before the append; null: no target
    bool link;           // the report file is a link to the target
  };
  const Case cases[] = {{"new", nullptr, false},
                        {"existing", "EARLIER\n", false},
                        {"linked", "EARLIER\n", true},
                        {"dangling", nullptr, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = dir.File(std::string(c.name) + ".target");
    const std::string path = c.link ? dir.File(std::string(c.name) + ".link") : target;
    if (c.before != nullptr) zax_test::WriteFile(target, c.before);
    if (c.link) {
      ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    }
    ZAXCheckReport report(path.c_str(), 0, 0);
    ZAXCheckReportTestPeer peer(report);
    zax_test::TraceCapture trace(CheckRepTrace);
    Check(report);
    EXPECT_FALSE(trace.Contains("*** ZAXCheckReport:AppendTextReportToFile")) << trace.Text();
    EXPECT_EQ(zax_test::ReadFile(target),
              std::string(c.before != nullptr ? c.before : "") + peer.JoinedText() + "\n");
    struct stat info {};
    ASSERT_EQ(lstat(target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    if (c.before == nullptr) {
      const mode_t mask = umask(0);
      umask(mask);
      EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    }
  }
  ZAXCheckReport folder(dir.Path().c_str(), 0, 0);
  zax_test::TraceCapture trace(CheckRepTrace);
  Check(folder);
  EXPECT_TRUE(trace.Contains("*** ZAXCheckReport:AppendTextReportToFile - cannot open " + dir.Path() +
                             ": Is a directory"))
      << trace.Text();
}

// No file without the text format, with the file turned off, or without a name.
TEST_F(WritersReportFileTest, NoFileWhenTurnedOff) {
  struct Case {
    const char* name;
    int noReportFile;
    int format;
  };
  const Case cases[] = {{"html only", 0, 2}, {"file off", 1, 1}, {"xml", 0, 75186}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(std::string(c.name) + ".txt");
    ZAXCheckReport report(path.c_str(), c.noReportFile, 0);
    report.SetChkRepReportFormat(c.format);
    Check(report);
    report.NonVerboseWriteAfterCheck(0);
    struct stat info {};
    EXPECT_NE(stat(path.c_str(), &info), 0);
  }
  ZAXCheckReport unnamed(nullptr, 0, 0);
  ZAXCheckReportTestPeer peer(unnamed);
  unnamed.NonVerboseWriteAfterCheck(0);
  EXPECT_NE(peer.TxtLines().Size(),
            0);  // the short report writes its lines even without a name
}

// A report file that cannot be written is skipped: the writer ends normally,
// the sequences are the same as with a writable file, and nothing is created or
// changed.
TEST_F(WritersReportFileTest, UnwritableFilesAreSkipped) {
  ZAXCheckReport reference(dir.File("ok.txt").c_str(), 0, 0);
  Check(reference);
  const std::string expected = ZAXCheckReportTestPeer(reference).JoinedText();
  const std::string folder = dir.File("folder");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string cases[] = {folder, dir.File("missing/report.txt"), "/dev/full"};
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    ZAXCheckReport report(path.c_str(), 0, 0);
    ZAXCheckReportTestPeer peer(report);
    Check(report);
    EXPECT_EQ(peer.JoinedText(), expected);
    // Reading back: only a regular file is read, so a folder, a missing file and /dev/full all give "".
    EXPECT_STREQ(report.GetGlobalStat().ConvertToChar(), "");
  }
  struct stat info {};
  EXPECT_NE(stat(dir.File("missing").c_str(), &info), 0);
  EXPECT_EQ(zax_test::ReadFile(dir.File("ok.txt")), expected + "\n");
}

// Links: "Basic" has its own address, other codes an anchor on the page, the
// empty code the page itself; no page gives no links; "CHECKREP_NOLINKONDOC"
// removes every link, "Basic" included.
TEST(WritersOutput, DocumentationLinks) {
  struct Case {
    const char* noLink;
    const char* basic;
    const char* page;
    const char* code;
    const char* link;
  };
  const Case cases[] = {
      {nullptr, "http://b", "http://p.html", "Basic", "http://b"},
      {nullptr, "http://b", "http://p.html", "ERR01", "http://p.html#hj-ERR01"},
      {nullptr, "http://b", "http://p.html", "", "http://p.html"},
      {nullptr, "http://b", "http://p.html", "basic", "http://p.html#hj-basic"},
      {nullptr, "http://b", "", "ERR01", ""},
      {nullptr, "http://b", "", "Basic", "http://b"},
      {nullptr, "http://b", "", "", ""},
      {"1", "http://b", "http://p.html", "Basic", ""},
      {"", "http://b", "http://p.html", "ERR01", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.noLink != nullptr ? "nolink " : "") + c.page + " " + c.code);
    zax_test::ScopedEnv env("CHECKREP_NOLINKONDOC", c.noLink);
    ZAXCheckReport report(nullptr, 1, 0);
    report.SetDocPath(c.basic, c.page);
    EXPECT_STREQ(report.GetAbsoluteErrorLink(c.code).ConvertToChar(), c.link);
  }
}

// The header of the synthetic table: exact HTML elements of both variants, and
// a text box whose lines are 35 characters wide with titles of the designed
// widths, written even with both formats off.
TEST(WritersOutput, WriteBaseFormatWritesBothHeaders) {
  ZAXListValZAXUnicodeString titles;
  for (const char* t : {"Global Results", "Found", "Errors", "Priority", "Can be fixed", "Fixed"})
    titles.Append(t);
  ZAXUnicodeString colour("C0C0C0");
  ZAXCheckReport report(nullptr, 1, 0);
  ZAXCheckReportTestPeer peer(report);
  report.SetChkRepReportFormat(0);
  peer.WriteBaseFormat(titles, 0, colour);
  peer.WriteBaseFormat(titles, 7, colour);
  EXPECT_EQ(Fragments(peer.HtmLines()),
            "[<!-- CHECKREP_GLOBALSTAT_CHECK_HTMHEADER --><P><TABLE "
            "BORDER=2><TR><TD COLSPAN=4 BGCOLOR=C0C0C0><B>"
            "<FONT SIZE=+1><CENTER>Global Results</B>]"
            "[<TR><TD COLSPAN=2 ROWSPAN=2 BGCOLOR=C0C0C0>&nbsp Priority<TD "
            "COLSPAN=2 BGCOLOR=C0C0C0><CENTER> Errors]"
            "[<TR><TD BGCOLOR=C0C0C0><CENTER>&nbsp Found &nbsp<TD "
            "BGCOLOR=C0C0C0><CENTER>&nbsp Can be fixed &nbsp]"
            "[<!-- CHECKREP_GLOBALSTAT_CLEAN_HTMHEADER --><P><TABLE "
            "BORDER=2><TR><TD COLSPAN=5 BGCOLOR=C0C0C0><B>"
            "<FONT SIZE=+1><CENTER>Global Results</B>]"
            "[<TR><TD COLSPAN=2 ROWSPAN=2 BGCOLOR=C0C0C0>&nbsp Priority<TD "
            "COLSPAN=3 BGCOLOR=C0C0C0><CENTER> Errors]"
            "[<TR><TD BGCOLOR=C0C0C0><CENTER>&nbsp Found &nbsp<TD "
            "BGCOLOR=C0C0C0><CENTER>&nbsp Fixed &nbsp]");
  EXPECT_EQ(Fragments(peer.TxtLines()),
            "[+---------------------------------+][\\n]\n"
            "[|        Global Results           |][\\n]\n"
            "[+----------+----------------------+][\\n]\n"
            "[|          |         Errors       |][\\n]\n"
            "[+ Priority +-------+--------------+][\\n]\n"
            "[|          | Found | Can be fixed |][\\n]\n"
            "[+----------+-------+--------------+][\\n]\n"
            "[+---------------------------------+][\\n]\n"
            "[|        Global Results           |][\\n]\n"
            "[+----------+----------------------+][\\n]\n"
            "[|          |         Errors       |][\\n]\n"
            "[+ Priority +-------+--------------+][\\n]\n"
            "[|          | Found |    Fixed     |][\\n]\n"
            "[+----------+-------+--------------+][\\n]\n");

  ZAXCheckReport silent(nullptr, 1, 0);
  ZAXCheckReportTestPeer silentPeer(silent);
  silent.SetChkRepReportFormat(75186);
  titles.Replace(3, "Errors!!");  // a longer title pushes the right border out
  silentPeer.WriteBaseFormat(titles, 0, colour);
  EXPECT_EQ(silentPeer.HtmLines().Size(), 0);
  ASSERT_EQ(silentPeer.TxtLines().Size(), 14);
  EXPECT_STREQ(silentPeer.TxtLines()[7].ConvertToChar(), "|          |         Errors!!       |");
}

// ---- Shared vocabulary
// ------------------------------------------------------------------------------

// A wrong clamp or colour shows a severity under the wrong level or in the
// wrong colour.
TEST(WritersVocabulary, SeverityClampAndColours) {
  struct Case {
    int severity;
    short clamped;
    const char* colour;
  };
  const Case cases[] = {{-2, 0, "BLACK"}, {0, 0, "BLACK"},  {1, 1, "FF9900"},
                        {2, 2, "000080"}, {3, 3, "339966"}, {7, 3, "339966"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.severity);
    const short clamped = ZAXClnBaseTesting::ClampSeverity(c.severity);
    EXPECT_EQ(clamped, c.clamped);
    EXPECT_STREQ(ZAXClnBaseTesting::SeverityColour(clamped), c.colour);
  }
}

// Each of the five markup characters must be replaced, and only those.
TEST(WritersVocabulary, HtmlEscapeReplacesTheFiveCharacters) {
  struct Case {
    const char* value;
    const char* escaped;
  };
  const Case cases[] = {
      {"", ""},
      {"plain text 123", "plain text 123"},
      {"&", "&amp;"},
      {"<", "&lt;"},
      {">", "&gt;"},
      {"\"", "&quot;"},
      {"'", "&#39;"},
      {"a<b>&amp;\"c'd", "a&lt;b&gt;&amp;amp;&quot;c&#39;d"},
      {"\xc3\xa9t\xc3\xa9 & co", "\xc3\xa9t\xc3\xa9 &amp; co"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_STREQ(ZAXClnBaseTesting::HtmlEscape(c.value).ConvertToChar(), c.escaped);
  }
}

// A number piece must read as printf's "%<width>d" (padding, sign, extremes), since the writers
// replaced printf by it.
TEST(WritersVocabulary, NumberPiecesReadAsPrintf) {
  const int values[] = {0, 1, 7, 42, 999, 1000, 12345, 123456, -1, -42, INT_MAX, INT_MIN};
  for (int width : {1, 4, 5}) {
    for (int value : values) {
      char expected[32];
      std::snprintf(expected, sizeof expected, "%*d", width, value);
      SCOPED_TRACE(expected);
      EXPECT_STREQ(ZAXClnBaseTesting::NumText(value, width).ConvertToChar(), expected);
    }
  }
}

// A fragment joined from pieces must keep each piece in order, escaping only the escaped pieces,
// wherever their markup sits (start, middle, end, none).
TEST(WritersVocabulary, JoinedFragmentKeepsPiecesAndEscapesOnlyValues) {
  const char* values[] = {"", "plain", "<start", "mid&dle", "end'", "\"all\"", "&<>\"'"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    const ZAXUnicodeString v(value);
    const std::string expected =
        std::string("<A HREF=\"") + ZAXClnBaseTesting::HtmlEscape(v).ConvertToChar() + "\">" + value + "  12";
    EXPECT_EQ(ZAXClnBaseTesting::JoinLinkPieces(v).Utf8(), expected);
  }
}

// The banner colour comes from the resource catalogue, "YELLOW" when it gives
// nothing; the date line is the label and the creation date, or today's date as
// "Month DD YYYY".
TEST(WritersVocabulary, BannerColourAndDateLine) {
  {
    writers_test::CatalogFolder none;
    EXPECT_STREQ(ZAXClnBaseTesting::BannerColour().ConvertToChar(), "YELLOW");
  }
  writers_test::CatalogFolder folder;
  writers_test::WriteTestCatalogs(folder);
  EXPECT_STREQ(ZAXClnBaseTesting::BannerColour().ConvertToChar(), "CCEEFF");
  folder.Write("ZAXRUXReportHtml.rsccat", "GlobalStatistics.BackGound.Color = \"\";\n");
  EXPECT_STREQ(ZAXClnBaseTesting::BannerColour().ConvertToChar(), "YELLOW");

  EXPECT_STREQ(ZAXClnBaseTesting::DateLine("v1 <rev 20>", false).ConvertToChar(), "Created: v1 <rev 20>");
  EXPECT_STREQ(ZAXClnBaseTesting::DateLine("v1 <rev 20>", true).ConvertToChar(),
               "Created: v1 &lt;rev 20&gt;");
  const std::string today = ZAXClnBaseTesting::DateLine("", false).ConvertToChar();
  EXPECT_TRUE(std::regex_match(today, std::regex("Created: [A-Z][a-z]+ [0-3][0-9] [0-9]{4}"))) << today;
}

}  // namespace
