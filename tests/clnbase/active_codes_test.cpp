// Active error codes of a report: built from the catalogue with the administrator's list and a
// caller's filter, set by the caller with companions, the external codes of the environment, the
// dictionary enlargement, and the severity filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CatalogueTestPeer.h"
#include "CheckRepStaticInfo.h"
#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportTestPeer.h"
#include "ZAXMsgCatalog.h"
#include "ZAXTestSupport.h"

// The by-value form of ZAXCheckReport::IsActive, under its symbol name, as earlier modules call it.
extern "C" int EarlierIsActive(ZAXCheckReport* report, const ZAXUnicodeString* code) __asm__(
    "_ZN14ZAXCheckReport8IsActiveE16ZAXUnicodeString");

namespace {

using zax_test::Ints;
using zax_test::Join;
using zax_test::Strings;

// Every variable that changes which codes become active, unset for the scope of a test.
class CleanEnvironment {
 public:
  CleanEnvironment()
      : _tested("CheckRepresentationTestedRule", nullptr),
        _inputProvider("CheckRepresentationTestedRule_InputProvider", nullptr),
        _qrb("QRB_UTK_OUT", nullptr),
        _vant("ZAXRUXCheckforVANTTestedRule", nullptr),
        _newError("CHECKREP_NEW_ERROR", nullptr),
        _newCleaner("NEW_CLEANER_CODE", nullptr),
        _adminList("CHECKREP_ERROR_LIST", nullptr),
        _utk("CHECKREP_PS_UTK", nullptr) {}

 private:
  zax_test::ScopedEnv _tested, _inputProvider, _qrb, _vant, _newError, _newCleaner, _adminList, _utk;
};

// The active codes, sorted, joined by ",".
std::string Active(ZAXCheckReport& report) {
  ZAXListValZAXUnicodeString codes = report.BuildListFromCustomization();
  std::vector<std::string> sorted;
  for (int i = 1; i <= codes.Size(); ++i) sorted.emplace_back(codes[i].ConvertToChar());
  std::sort(sorted.begin(), sorted.end());
  std::string text;
  for (const std::string& code : sorted) text += (text.empty() ? "" : ",") + code;
  return text;
}

int ActiveCount(ZAXCheckReport& report) { return report.BuildListFromCustomization().Size(); }

// The catalogue's valid codes for a repository, every severity.
ZAXListValZAXUnicodeString Valid(const char* repository) {
  CheckRepStaticInfo catalogue;
  ZAXListValZAXUnicodeString codes;
  (void)catalogue.GetListValidError(repository, Ints({0, 1, 2, 3}), codes);
  return codes;
}

}  // namespace

// Catches a repository name that is not normalised, a filter that is not applied, or codes that
// apply to another repository.
TEST(ActiveCodesBuild, WithoutAdministratorList) {
  CleanEnvironment env;
  struct Case {
    const char* repository;
    const char* normalised;
    int count;
  };
  const Case cases[] = {{"File", "File", 201},    {" ORVEX ", "File", 201},  {"", "File", 201},
                        {"PLM1", "TARVIN5", 167}, {"TARVIN", "TARVIN", 171}, {"Foo Bar", "FooBar", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.repository);
    ZAXCheckReport report(nullptr, 1, 0);
    report.BuildListOfErrors(c.repository, nullptr);
    EXPECT_EQ(c.count, ActiveCount(report));
    EXPECT_EQ(c.normalised, std::string(report.GetErrorRepository().ConvertToChar()));
  }
  ZAXCheckReport report(nullptr, 1, 0);
  report.BuildListOfErrors("File", nullptr);
  const ZAXListValZAXUnicodeString file = Valid("File");
  for (int i = 1; i <= file.Size(); ++i) ASSERT_EQ(1, report.IsActive(file[i])) << file[i].ConvertToChar();
  EXPECT_EQ(0, report.IsActive("DOC_1"));  // "TARVIN5" and "TARVIN" only
}

// Catches a keep-list applied as a drop-list (or the reverse), a missing fallback, a fallback taken
// with "AllBut", and codes activated by an administrator file holding only "AllBut".
TEST(ActiveCodesBuild, AdministratorList) {
  CleanEnvironment env;
  struct Case {
    const char* file;
    int count;
    int doc3;  // whether DOC_3 ends active
  };
  const Case cases[] = {
      {"DOC_3\n", 1, 1},           {"doc_3\nOBM_3\n", 2, 1},
      {"DOC_1\n", 201, 1},          // valid for TARVIN only: fallback, every valid code
      {"AllBut\nDOC_3\n", 200, 0},  // every valid code but DOC_3
      {"ZZZ_1\nZZZ_2\n", 201, 1},   // unknown codes: fallback
      {"AllBut\nZZZ_1\n", 201, 1},  // unknown codes to drop: every valid code
      {"AllBut\n", 0, 0},           // no code listed, nothing kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    zax_test::TempDir dir;
    zax_test::WriteFile(dir.File("admin.txt"), c.file);
    zax_test::ScopedEnv admin("CHECKREP_ERROR_LIST", dir.File("admin.txt").c_str());
    ZAXCheckReport report(nullptr, 1, 0);
    report.BuildListOfErrors("File", nullptr);
    EXPECT_EQ(c.count, ActiveCount(report));
    EXPECT_EQ(c.doc3, report.IsActive("DOC_3"));
  }
}

// Catches a fallback taken although codes from an earlier call are active.
TEST(ActiveCodesBuild, FallbackOnlyWhenNothingIsActive) {
  CleanEnvironment env;
  zax_test::TempDir dir;
  zax_test::WriteFile(dir.File("admin.txt"), "DOC_1\n");  // valid for TARVIN only
  zax_test::ScopedEnv admin("CHECKREP_ERROR_LIST", dir.File("admin.txt").c_str());
  ZAXCheckReport report(nullptr, 1, 0);
  report.BuildListOfErrors("TARVIN", nullptr);
  EXPECT_EQ("DOC_1", Active(report));
  report.BuildListOfErrors("File", nullptr);  // no listed code is valid, but DOC_1 is active
  EXPECT_EQ("DOC_1", Active(report));
  EXPECT_EQ("File", std::string(report.GetErrorRepository().ConvertToChar()));
}

// Catches a null filter that filters everything, an empty filter that filters nothing, and a second
// call that empties the dictionary first.
TEST(ActiveCodesBuild, CallersFilterAndSecondCall) {
  CleanEnvironment env;
  {
    ZAXCheckReport report(nullptr, 1, 0);
    ZAXListValZAXUnicodeString empty;
    report.BuildListOfErrors("File", &empty);
    EXPECT_EQ("", Active(report));
    ZAXListValZAXUnicodeString some = Strings({"DOC_3", "DOC_1", "ZZZ_9", "SKT_16"});
    report.BuildListOfErrors("File", &some);
    EXPECT_EQ("DOC_3,SKT_16", Active(report));  // DOC_1 is not valid for "File", ZZZ_9 nowhere
  }
  ZAXCheckReport report(nullptr, 1, 0);
  report.BuildListOfErrors("File", nullptr);
  report.BuildListOfErrors("TARVIN", nullptr);
  EXPECT_EQ(316, ActiveCount(report));  // every row but the one that applies nowhere
  EXPECT_EQ(1, report.IsActive("DOC_1"));
  EXPECT_EQ(1, report.IsActive("SKT_16"));
  EXPECT_EQ("TARVIN", std::string(report.GetErrorRepository().ConvertToChar()));
}

// Catches the test repository not taking over when both test variables are set.
TEST(ActiveCodesBuild, TestModeUsesTheTestRepository) {
  CleanEnvironment env;
  zax_test::ScopedEnv provider("CheckRepresentationTestedRule_InputProvider", "x");
  zax_test::ScopedEnv out("QRB_UTK_OUT", "y");
  ZAXCheckReport report(nullptr, 1, 0);
  report.BuildListOfErrors("File", nullptr);
  EXPECT_EQ(167, ActiveCount(report));
  EXPECT_EQ("TARVIN5", std::string(report.GetErrorRepository().ConvertToChar()));
}

// Catches the fallback to every valid code applied under "AllBut" too: a list that excludes every
// valid code must activate nothing (the fallback applies only without the flag).
TEST(ActiveCodesBuild, AllButExcludingEveryValidCodeActivatesNothing) {
  CleanEnvironment env;
  const ZAXListValZAXUnicodeString valid = Valid("File");
  ASSERT_GT(valid.Size(), 0);
  std::string content = "AllBut\n";
  for (int i = 1; i <= valid.Size(); ++i) content += std::string(valid[i].ConvertToChar()) + "\n";
  zax_test::TempDir dir;
  zax_test::WriteFile(dir.File("admin.txt"), content);
  zax_test::ScopedEnv admin("CHECKREP_ERROR_LIST", dir.File("admin.txt").c_str());
  ZAXCheckReport report(nullptr, 1, 0);
  report.BuildListOfErrors("File", nullptr);
  EXPECT_EQ("", Active(report));
}

// Catches the build's external code read once instead of until found, or its first variable read
// again after the first call.
TEST(ActiveCodesExternal, BuildLooksForTheCodeUntilFound) {
  CleanEnvironment env;
  ZAXCheckReport report(nullptr, 1, 0);
  ZAXListValZAXUnicodeString empty;
  report.BuildListOfErrors("File", &empty);
  EXPECT_EQ("", Active(report));

  zax_test::ScopedEnv tested("CheckRepresentationTestedRule", "TST_1");  // read at the first call only
  zax_test::ScopedEnv cleaner("NEW_CLEANER_CODE", "NEW_9");
  zax_test::TraceCapture trace(CheckRepTrace);
  report.BuildListOfErrors("File", &empty);  // the filter does not apply to the external code
  EXPECT_EQ("NEW_9", Active(report));
  EXPECT_TRUE(trace.Contains("--- ZAXCheckReport:BuildListOfErrors-External UTK Rule <NEW_9>"));

  zax_test::ScopedEnv unsetCleaner("NEW_CLEANER_CODE", nullptr);
  zax_test::ScopedEnv newError("CHECKREP_NEW_ERROR", "NEW_8");
  ZAXCheckReport second(nullptr, 1, 0);
  second.BuildListOfErrors("Unknown", nullptr);  // kept once found
  EXPECT_EQ("NEW_9", Active(second));
}

// Catches a wrong precedence among the build's variables.
TEST(ActiveCodesExternal, BuildPrefersTheTestedRule) {
  CleanEnvironment env;
  zax_test::ScopedEnv tested("CheckRepresentationTestedRule", "TST_1");
  zax_test::ScopedEnv vant("ZAXRUXCheckforVANTTestedRule", "VNT_1");
  zax_test::ScopedEnv cleaner("NEW_CLEANER_CODE", "NEW_9");
  ZAXCheckReport report(nullptr, 1, 0);
  ZAXListValZAXUnicodeString empty;
  report.BuildListOfErrors("File", &empty);
  EXPECT_EQ("TST_1", Active(report));
}

// Catches the external code missing from either operation, or the caller's list getting it twice.
TEST(ActiveCodesExternal, NewCleanerCodeInBothOperations) {
  CleanEnvironment env;
  zax_test::ScopedEnv cleaner("NEW_CLEANER_CODE", "NEW_9");
  ZAXCheckReport report(nullptr, 1, 0);
  report.BuildListOfErrors("File", nullptr);
  EXPECT_EQ(202, ActiveCount(report));
  EXPECT_EQ(1, report.IsActive("NEW_9"));

  zax_test::TraceCapture trace(CheckRepTrace);
  report.SetActiveErrorsList(Strings({"DOC_3"}));
  EXPECT_EQ("DOC_3,NEW_9", Active(report));
  EXPECT_EQ(
      "--> ZAXCheckReport:SetActiveErrorsList - Size=202\n"
      "  *** External Rule being activated <NEW_9>\n"
      "  --- Activate Rule[1] <DOC_3>\n"
      "  --- Activate Rule[2] <NEW_9>\n"
      "<-- ZAXCheckReport:SetActiveErrorsList -> <2> Errors\n",
      trace.Text());
  trace.Clear();
  report.SetActiveErrorsList(Strings({"NEW_9"}));
  EXPECT_EQ("NEW_9", Active(report));
  EXPECT_FALSE(trace.Contains("External Rule being activated"));
}

// Catches the list's external code re-read at later calls, or read in the wrong precedence.
TEST(ActiveCodesExternal, ListCodeIsFixedAtTheFirstCall) {
  CleanEnvironment env;
  ZAXCheckReport report(nullptr, 1, 0);
  report.SetActiveErrorsList(Strings({"DOC_3"}));
  zax_test::ScopedEnv newError("CHECKREP_NEW_ERROR", "NEW_8");
  report.SetActiveErrorsList(Strings({"DOC_4"}));
  EXPECT_EQ("DOC_4", Active(report));
}

// Catches CHECKREP_NEW_ERROR losing to NEW_CLEANER_CODE in the list operation.
TEST(ActiveCodesExternal, ListPrefersNewError) {
  CleanEnvironment env;
  zax_test::ScopedEnv newError("CHECKREP_NEW_ERROR", "NEW_8");
  zax_test::ScopedEnv cleaner("NEW_CLEANER_CODE", "NEW_9");
  ZAXCheckReport report(nullptr, 1, 0);
  report.SetActiveErrorsList(Strings({}));
  EXPECT_EQ("NEW_8", Active(report));
}

// Catches companions missing, added twice, triggered by a companion, or a list that adds to the
// earlier codes instead of replacing them.
TEST(ActiveCodesList, CompanionsAndReplacement) {
  CleanEnvironment env;
  struct Case {
    std::vector<std::string> codes;
    const char* expected;
  };
  const Case cases[] = {
      {{"CST_4", "DCR_2"}, "CST_4,DCH_0,DCH_1,DCR_1,DCR_2"},
      {{"HLV_0", "DWP_0"}, "DWP_0,HLV_0"},
      {{"DRW_1"}, "DRW_1,MGN_6"},
      {{"DCR_2", "DCH_1"}, "DCH_0,DCH_1,DCR_2"},
      {{"DCR_1", "DCH_0"}, "DCH_0,DCR_1"},
      {{"ANY", "text at all"}, "ANY,text at all"},
  };
  ZAXCheckReport report(nullptr, 1, 0);
  report.BuildListOfErrors("File", nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(Join(Strings(c.codes)));
    report.SetActiveErrorsList(Strings(c.codes));
    EXPECT_EQ(c.expected, Active(report));
  }
  EXPECT_EQ("File", std::string(report.GetErrorRepository().ConvertToChar()));  // unchanged by the list
}

// Catches a dictionary that is not enlarged for a long list, or enlarged to the wrong size.
TEST(ActiveCodesList, LongListEnlargesTheDictionary) {
  CleanEnvironment env;
  struct Case {
    int codes;
    int dimension;
  };
  const Case cases[] = {{600, 620}, {501, 501}, {502, 522}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes);
    ZAXCheckReport report(nullptr, 1, 0);
    ZAXListValZAXUnicodeString codes;
    for (int i = 0; i < c.codes; ++i) codes.Append(ZAXUnicodeString(("X" + std::to_string(i)).c_str()));
    zax_test::TraceCapture trace(CheckRepTrace);
    report.SetActiveErrorsList(codes);
    EXPECT_EQ(c.dimension, ZAXCheckReportTestPeer(report).ActiveCodes()->GetDimension());
    EXPECT_EQ(c.codes, ActiveCount(report));
    EXPECT_EQ(1, report.IsActive(("X" + std::to_string(c.codes - 1)).c_str()));
    const std::string line = "Re-Allocate HDICO size=0 and Dimension=" + std::to_string(c.dimension);
    EXPECT_EQ(c.dimension != 501, trace.Contains(line)) << trace.Lines().size();
  }
}

// Catches line feeds kept in codes, leading characters stripped, or repeated codes active twice.
TEST(ActiveCodesList, LineFeedsAndRepeatedCodes) {
  CleanEnvironment env;
  ZAXCheckReport report(nullptr, 1, 0);
  zax_test::TraceCapture trace(CheckRepTrace);
  report.SetActiveErrorsList(Strings({"DOC_3\n", "\nDOC_4\n\n", "DOC_3", "DOC_3"}));
  EXPECT_EQ(1, report.IsActive("DOC_3"));
  EXPECT_EQ(0, report.IsActive("DOC_3\n"));
  EXPECT_EQ(1, report.IsActive("\nDOC_4"));
  EXPECT_EQ(2, ActiveCount(report));
  int activations = 0;
  for (const std::string& line : trace.Lines())
    activations += line.find("Activate Rule[") != std::string::npos;
  EXPECT_EQ(2, activations);
}

// Catches a copy of the shared active codes that differs from the insertions one by one: the codes and
// their order with the trace off (the copy) match those with the trace on (the insertions), for each
// repository, and codes active before a second call stay.
TEST(ActiveCodesBuild, SharedCopyMatchesTheInsertionsOneByOne) {
  CleanEnvironment env;
  for (const char* repository : {"File", "PLM1", "TARVIN", "Bogus"}) {
    SCOPED_TRACE(repository);
    std::string lists[2];
    for (int traced = 0; traced < 2; ++traced) {
      ZAXCheckReport report(nullptr, 1, 0);
      zax_test::TraceCapture trace(CheckRepTrace);  // restores the trace's state at the end
      CheckRepTrace.SetActive(traced);
      report.BuildListOfErrors(repository, nullptr);
      lists[traced] = Join(report.BuildListFromCustomization());
    }
    EXPECT_EQ(lists[1], lists[0]);
    EXPECT_EQ(std::string(repository) == "Bogus", lists[0].empty());
  }
  ZAXCheckReport report(nullptr, 1, 0);
  report.SetActiveErrorsList(Strings({"NEW_1"}));
  report.BuildListOfErrors("File", nullptr);
  EXPECT_EQ(1, report.IsActive("NEW_1"));
  EXPECT_EQ(1, report.IsActive("DOC_3"));
}

// Catches a report that reads the process's shared codes losing them when the shared tables are built
// anew, freeing them with itself or with a copy (ASan sees it), or changing them for the other reports
// when its own codes change.
TEST(ActiveCodesBuild, SharedCodesOutliveARebuildAndStayEachReportsOwn) {
  CleanEnvironment env;
  auto first = std::make_unique<ZAXCheckReport>(nullptr, 1, 0);
  first->BuildListOfErrors("File", nullptr);
  const std::string all = Active(*first);
  ASSERT_FALSE(all.empty());
  ZAXMsgCatalog::ResetCache();  // the next report's tables are built anew
  ZAXCheckReport second(nullptr, 1, 0);
  second.BuildListOfErrors("File", nullptr);
  EXPECT_EQ(Active(second), all);
  EXPECT_EQ(Active(*first), all);
  {
    ZAXCheckReport copy(*first);
    EXPECT_EQ(Active(copy), all);
  }
  first->SetActiveErrorsList(Strings({"NEW_2"}));
  EXPECT_EQ(Active(*first), "NEW_2");
  EXPECT_EQ(Active(second), all);
  first.reset();
  EXPECT_EQ(1, second.IsActive("DOC_3"));
  EXPECT_EQ(0, second.IsActive("NEW_2"));
  ZAXCheckReport third(nullptr, 1, 0);
  third.BuildListOfErrors("File", nullptr);
  EXPECT_EQ(Active(third), all);
}

// Catches IsActive answering 1 for an empty code that nobody activated.
TEST(ActiveCodesIsActive, EmptyCode) {
  CleanEnvironment env;
  ZAXCheckReport report(nullptr, 1, 0);
  report.BuildListOfErrors("File", nullptr);
  EXPECT_EQ(0, report.IsActive(""));
  report.SetActiveErrorsList(Strings({""}));
  EXPECT_EQ(1, report.IsActive(""));
  EXPECT_EQ(0, report.IsActive("DOC_3"));
}

// Catches the loss of the entry that modules built against the earlier header call (IsActive taking the
// code by value: the address of the caller's copy after the report's), or an entry that answers wrongly.
TEST(ActiveCodesIsActive, EarlierByValueEntryAnswersAsIsActive) {
  CleanEnvironment env;
  ZAXCheckReport report(nullptr, 1, 0);
  report.SetActiveErrorsList(Strings({"DOC_3"}));
  for (const char* code : {"DOC_3", "DOC_4", ""}) {
    SCOPED_TRACE(code);
    const ZAXUnicodeString copy(code);
    EXPECT_EQ(report.IsActive(copy), EarlierIsActive(&report, &copy));
  }
  EXPECT_EQ(1, report.IsActive("DOC_3"));
}

// Catches operations that touch a missing dictionary instead of failing with their trace line.
TEST(ActiveCodesIsActive, MissingDictionary) {
  CleanEnvironment env;
  ZAXCheckReport report(nullptr, 1, 0);
  ZAXCheckReportTestPeer peer(report);
  ZAXHashDicZAXUnicodeString* saved = peer.ActiveCodes();
  peer.ActiveCodes() = nullptr;
  zax_test::TraceCapture trace(CheckRepTrace);
  EXPECT_EQ(0, report.IsActive("DOC_3"));
  report.BuildListOfErrors("File", nullptr);
  report.SetActiveErrorsList(Strings({"DOC_3"}));
  EXPECT_EQ(0, report.BuildListFromCustomization().Size());
  EXPECT_EQ(
      "*** ZAXCheckReport:IsActive No List of Code !!!\n"
      "--> ZAXCheckReport:BuildListOfErrors\n"
      "<** ZAXCheckReport:BuildListOfErrors No List of Code !!!\n"
      "--> ZAXCheckReport:SetActiveErrorsList - Size=0\n"
      "<** ZAXCheckReport:SetActiveErrorsList-Allocated HDICO table NULL\n",
      trace.Text());
  EXPECT_EQ("", std::string(report.GetErrorRepository().ConvertToChar()));
  peer.ActiveCodes() = saved;
}

// Catches an empty collection that clears the setting, severity 0 authorised in a repair-only run,
// and severities kept twice.
TEST(ActiveCodesSeverities, AuthorizedSeverities) {
  CleanEnvironment env;
  struct Case {
    short fixableOnly;
    std::vector<std::vector<int>> calls;
    const char* expected;  // "null" for no collection
  };
  const Case cases[] = {
      {0, {{}}, "null"},
      {0, {{1, 2}, {}}, "1,2"},
      {1, {{0, 2}}, "2"},
      {3, {{0, 2}}, "2"},  // 3 is stored as 1
      {0, {{0, 2, 2, 3}}, "0,2,3"},
      {1, {{0}}, ""},
      {0, {{3}, {1, 0}}, "1,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fixableOnly) + " -> " + c.expected);
    ZAXCheckReport report(nullptr, 1, c.fixableOnly);
    for (const std::vector<int>& call : c.calls) report.SetAuthorizedSeverities(Ints(call));
    ZAXRawCollint* authorized = ZAXCheckReportTestPeer(report).AuthorizedSeverities();
    std::string text = authorized == nullptr ? "null" : "";
    for (int i = 1; authorized != nullptr && i <= authorized->Size(); ++i) {
      text += (i > 1 ? "," : "") + std::to_string((*authorized)[i]);
    }
    EXPECT_EQ(c.expected, text);
  }
  ZAXCheckReport report(nullptr, 1, 1);
  zax_test::TraceCapture trace(CheckRepTrace);
  report.SetAuthorizedSeverities(Ints({0, 2, 2}));
  EXPECT_EQ("--- ZAXCheckReport:SetAuthorizedSeverities[2] active\n", trace.Text());
}
