// The reports after a clean: the full form (banners, pair lines, synthetic report or plain summary,
// report file) and the short form (date line, synthetic report or no-error line).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportTestPeer.h"
#include "ZAXCleanTestSupport.h"
#include "ZAXClnBaseTesting.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXMsgCatalog.h"
#include "ZAXTestSupport.h"

using zax_clean_test::CleanableComponent;
using zax_clean_test::FakeCleaner;
using zax_clean_test::MakeRule;

namespace {

// Elements joined with "|" so that element boundaries are visible.
std::string Elements(const ZAXListValZAXUnicodeString& list, int from = 1, int to = -1) {
  std::string text;
  const int last = to < 0 ? list.Size() : to;
  for (int k = from; k <= last && k <= list.Size(); ++k)
    text += std::string(k > from ? "|" : "") + list[k].ConvertToChar();
  return text;
}

const char* const kOpen =
    "<P><TABLE WIDTH=95% BORDER=2><TR><TD BGCOLOR=YELLOW><CENTER><B><FONT SIZE=+1>Begin "
    "clean</FONT></B></TABLE>"
    "&nbsp<TABLE>";
const char* const kClose =
    "</TABLE>&nbsp<TABLE WIDTH=95% BORDER=2><TR><TD BGCOLOR=YELLOW><CENTER><B><FONT SIZE=+1>End "
    "clean</FONT></B>"
    "</TABLE>";

std::string Row(int i, const std::string& code, const std::string& messages) {
  return "<TR><TD VALIGN=TOP WIDTH=150><B><FONT COLOR=RED>Rule # " + std::to_string(i) + " (" + code +
         ")</FONT></B><TD> => " + messages;
}

class CleanReportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zax_test::WriteFile(_catalogs.File("ZAXCheckReport.msgcat"),
                        "Rule.Hash = \"Rule #\";\nCreation.date = \"Created: \";\n");
    zax_test::WriteFile(
        _catalogs.File("GenHtmlCheckRep.msgcat"),
        "MESS_BEGCLEAN = \"Begin clean\";\nMESS_ENDCLEAN = \"End clean\";\n"
        "MESS_SEVERITY = \"Level\";\nMESS_ERRCORR = \"Corrected: \";\nMESS_NOERR = \"Nothing found\";\n"
        "ERR_UNFIXED = \"Unfixed!\";\n");
    ZAXMsgCatalog::SetSearchPath(_catalogs.Path().c_str());
  }
  void TearDown() override {
    report.reset();
    for (CleanableComponent* component : _components) component->Release();
    for (FakeCleaner* cleaner : _cleaners) cleaner->Release();
    ZAXMsgCatalog::SetSearchPath(nullptr);
  }

  // A report named `name` (may be null) writing its report file, with `format`, over two pairs: an
  // unfixable one, then a fixable one whose cleaner adds "done" (and confirms unless `stop`).
  void MakeReportAndClean(const char* name, int format, bool stop = false) {
    report = std::make_unique<ZAXCheckReport>(name, 0, 0);
    ZAXListValZAXUnicodeString codes;
    codes.Append("MEA_0");
    codes.Append("OBM_0");
    report->SetActiveErrorsList(codes);
    report->SetChkRepReportFormat(format);
    report->SetCreationDateAndVersion("R1 <beta>");
    _cleaners.push_back(new FakeCleaner());
    _cleaners.back()->confirm = !stop;
    _cleaners.back()->onClean = [](ZAXCheckReport* r) { r->AddCleanMessage("done"); };
    _components.push_back(new CleanableComponent(nullptr, nullptr, "plain"));
    report->AddRuleAndObject(MakeRule("MEA_0", 1, false), _components.back());
    _components.push_back(new CleanableComponent(_cleaners.back(), nullptr, "cleanable"));
    report->AddRuleAndObject(MakeRule("OBM_0", 3, true), _components.back());
    report->LaunchClean();
  }

  ZAXListValZAXUnicodeString Txt() { return ZAXCheckReportTestPeer(*report).TxtLines(); }
  ZAXListValZAXUnicodeString Htm() { return ZAXCheckReportTestPeer(*report).HtmLines(); }
  static bool StatisticsEmpty() {
    return ZAXClnBaseTesting::ReadAccumulators().ruleCodes.Size() +
               ZAXClnBaseTesting::ReadAccumulators().priorities.Size() +
               ZAXClnBaseTesting::ReadAccumulators().fixable.Size() +
               ZAXClnBaseTesting::ReadAccumulators().corrected.Size() ==
           0;
  }

  std::unique_ptr<ZAXCheckReport> report;
  zax_test::TempDir files;

 private:
  zax_test::TempDir _catalogs;
  std::vector<CleanableComponent*> _components;
  std::vector<FakeCleaner*> _cleaners;
};

const char* const kPairLines = "Rule # 1 (MEA_0) => Unfixed!|\n|Rule # 2 (OBM_0) => done|\n";

// Catches missing or misplaced banners, pair lines or line breaks in the full form, catalogue texts
// not replacing the built-in ones, and a synthetic report that is not asked for.
TEST_F(CleanReportsTest, FullFormBothFormats) {
  MakeReportAndClean(files.File("report.txt").c_str(), 0);
  report->WriteAfterClean();
  EXPECT_EQ(Elements(Txt(), 1, 10), std::string("Begin clean\n\n|") + kPairLines + "|\n|\n|End clean|\n|\n");
  EXPECT_GT(Txt().Size(), 10);  // the synthetic report's text follows
  EXPECT_EQ(Elements(Htm(), 1, 4), std::string(kOpen) + "|" + Row(1, "MEA_0", "Unfixed!") + "|" +
                                       Row(2, "OBM_0", "done") + "|" + kClose);
  EXPECT_GT(Htm().Size(), 4);
  EXPECT_TRUE(StatisticsEmpty());  // the synthetic report succeeded and consumed the lists
  // The report file received the whole text report and one line end.
  EXPECT_EQ(zax_test::ReadFile(files.File("report.txt")),
            ZAXCheckReportTestPeer(*report).JoinedText() + "\n");
}

// Catches pair lines that follow the text flag (they go to the text report whatever it says) and
// banners written although the text format is off.
TEST_F(CleanReportsTest, HtmlOnlyStillGetsThePairLinesAsText) {
  MakeReportAndClean(files.File("report.txt").c_str(), 2);
  report->WriteAfterClean();
  EXPECT_EQ(Elements(Txt(), 1, 4), "Rule # 1 (MEA_0) => Unfixed!|\n|Rule # 2 (OBM_0) => done|\n");
  EXPECT_EQ(Elements(Htm(), 1, 4), std::string(kOpen) + "|" + Row(1, "MEA_0", "Unfixed!") + "|" +
                                       Row(2, "OBM_0", "done") + "|" + kClose);
  // No report file without the text format.
  EXPECT_EQ(zax_test::ReadFile(files.File("report.txt")), "");
}

// Catches a plain summary that is missing, misformatted ("%1d" counts, "%5d" totals) or written
// when the synthetic report succeeds, after a run that a cleaner stopped.
TEST_F(CleanReportsTest, StoppedRunGivesThePlainSummary) {
  MakeReportAndClean(files.File("report.txt").c_str(), 0, /*stop=*/true);
  int* severities = report->GetSeveritiesTab();
  severities[1] = 2;
  severities[3] = 12;
  report->WriteAfterClean();
  EXPECT_EQ(Elements(Txt()),
            std::string("Begin clean\n\n|") + "Rule # 1 (MEA_0) => Unfixed!|\n|Rule # 2 (OBM_0) => done|\n" +
                "|\n|\n|End clean|\n|\n|Level 1 : 2|\n|Level 3 : 12|\n|\n|Corrected:     0 /     2");
  EXPECT_EQ(
      Elements(Htm(), 4),
      std::string(kClose) +
          "|<P><B><FONT COLOR=RED>Internal Error while building the Clean Synthetic report</B></FONT></P>"
          "|Level 1 : 2|Level 3 : 12|Corrected:     0 /     2");
}

// Catches a second full report that does not repeat the pair lines, or that repeats the synthetic
// report although its lists were consumed; and a file append that drops the earlier report.
TEST_F(CleanReportsTest, WriteAfterCleanTwice) {
  MakeReportAndClean(files.File("report.txt").c_str(), 1);
  report->WriteAfterClean();
  const int first = Txt().Size();
  const std::string firstJoined = ZAXCheckReportTestPeer(*report).JoinedText();
  report->GetSeveritiesTab()[2] = 2;
  report->WriteAfterClean();
  EXPECT_EQ(Elements(Txt(), first + 1),
            std::string("Begin clean\n\n|") + kPairLines +
                "|\n|\n|End clean|\n|\n|Level 2 : 2|\n|\n|Corrected:     1 /     2");
  EXPECT_EQ(zax_test::ReadFile(files.File("report.txt")),
            firstJoined + "\n" + ZAXCheckReportTestPeer(*report).JoinedText() + "\n");
  EXPECT_EQ(Htm().Size(), 0);
}

// Catches a full form written for a report without a name, and a short form that depends on it.
TEST_F(CleanReportsTest, ReportWithoutName) {
  MakeReportAndClean(nullptr, 0);
  {
    zax_test::TraceCapture trace(CheckRepTrace);
    report->WriteAfterClean();
    EXPECT_EQ(trace.Lines().front(), "--> ZAXCheckReport:WriteAfterClean");
    EXPECT_EQ(trace.Lines().back(), "<-- ZAXCheckReport:WriteAfterClean");
  }
  EXPECT_EQ(Txt().Size() + Htm().Size(), 0);
  {
    zax_test::TraceCapture trace(CheckRepTrace);
    report->NonVerboseWriteAfterClean();
    EXPECT_EQ(trace.Lines().front(), "--- ZAXCheckReport:NonVerboseWriteAfterClean");
  }
  EXPECT_EQ(Elements(Txt(), 1, 2), "Created: R1 <beta>|\n");
  EXPECT_EQ(Elements(Htm(), 1, 1), "<BR>Created: R1 &lt;beta&gt;");
  EXPECT_TRUE(StatisticsEmpty());
}

// Catches no-error lines with the wrong texts or line breaks in either form, when nothing was
// registered; and a short form that appends to the report file.
TEST_F(CleanReportsTest, NoErrorLines) {
  struct Case {
    const char* name;
    bool catalogue;
    bool shortForm;
    std::string text;
    std::string html;
  };
  const Case cases[] = {
      {"full form", true, false, "Begin clean\n\n|\n|\n|End clean|\n|\n|Nothing found\n\n",
       std::string(kOpen) + "|" + kClose + "|Nothing found"},
      {"full form, built-in texts", false, false,
       "###### Report For Clean Process #####\n\n|\n|\n|###### End of Report For Clean Process "
       "#####|\n|\n|No error "
       "detected\n\n",
       ""},
      {"short form", true, true, "Created: R2|\n|Nothing found|\n|\n|\n|\n", "<BR>Created: R2|Nothing found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zax_test::TempDir empty;
    if (!c.catalogue) ZAXMsgCatalog::SetSearchPath(empty.Path().c_str());
    const std::string path = files.File(std::string(c.name) + ".txt");
    report = std::make_unique<ZAXCheckReport>(path.c_str(), 0, 0);
    report->SetChkRepReportFormat(0);
    report->SetCreationDateAndVersion("R2");
    report->LaunchClean();
    if (c.shortForm) {
      report->NonVerboseWriteAfterClean();
    } else {
      report->WriteAfterClean();
    }
    EXPECT_EQ(Elements(Txt()), c.text);
    if (c.catalogue) {
      EXPECT_EQ(Elements(Htm()), c.html);
    }
    EXPECT_EQ(zax_test::ReadFile(path),
              c.shortForm ? "" : ZAXCheckReportTestPeer(*report).JoinedText() + "\n");
    report.reset();
    ZAXMsgCatalog::SetSearchPath(nullptr);
    SetUp();
  }
}

// Catches a short form that writes banners or pair lines, or leaves the statistics unconsumed.
TEST_F(CleanReportsTest, ShortFormWithPairs) {
  MakeReportAndClean(files.File("report.txt").c_str(), 1);
  report->NonVerboseWriteAfterClean();
  EXPECT_EQ(Elements(Txt(), 1, 2), "Created: R1 <beta>|\n");
  for (int k = 3; k <= Txt().Size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(std::string(Txt()[k].ConvertToChar()).find("Rule #"), std::string::npos);
    EXPECT_EQ(std::string(Txt()[k].ConvertToChar()).find("clean"), std::string::npos);
  }
  EXPECT_GT(Txt().Size(), 2);
  EXPECT_TRUE(StatisticsEmpty());
  EXPECT_EQ(zax_test::ReadFile(files.File("report.txt")), "");
}

}  // namespace
