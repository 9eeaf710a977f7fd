// The shipped message and resource catalogues: every key the library reads, the texts that must equal
// the writers' built-in texts, and the title widths for which the synthetic report's text box lines up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ZAXCleanerUtilities.h"
#include "ZAXClnBaseTesting.h"
#include "ZAXMsgCatalog.h"
#include "ZAXRscCatalog.h"
#include "ZAXTestSupport.h"

namespace {

constexpr const char* kReportCatalog = "GenHtmlCheckRep";
constexpr const char* kLabelCatalog = "ZAXCheckReport";

const std::vector<std::string> kKeywordTags = {"Specification", "GhostLinks", "Update",   "PCS",
                                               "LinksMngt",     "Academia",   "Geometry", "forUTK"};

// Reads the catalogues from the source tree, so that the files under review are the ones tested.
class UtilitiesShippedCatalogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ZAXMsgCatalog::SetSearchPath(ZAX_TEST_SOURCE_DIR "/ZAXDataCompatibilityInfra/MessageCatalogs");
  }
  void TearDown() override { ZAXMsgCatalog::SetSearchPath(nullptr); }

  // The text of `key`, or "<missing>" when the catalogue does not hold it.
  static std::string Text(const char* catalog, const std::string& key) {
    ZAXString missingKey;
    const ZAXUnicodeString text = ZAXMsgCatalog::BuildMessage(ZAXString(catalog), ZAXString(key.c_str()),
                                                              nullptr, 0, ZAXUnicodeString(""), &missingKey);
    return missingKey.IsEmpty() != 0 ? std::string(text.ConvertToChar()) : std::string("<missing>");
  }
};

// Catches a malformed line (skipped with a warning, so its key silently falls back) and a key of the
// library that a catalogue lacks or leaves empty.
TEST_F(UtilitiesShippedCatalogs, EveryKeyIsPresentAndEveryLineParses) {
  std::vector<std::pair<const char*, std::string>> keys;
  for (const std::string& tag : kKeywordTags) keys.emplace_back(kLabelCatalog, "CheckRepStaticInfo." + tag);
  for (const char* key : {"Rule.Hash", "Rule.Colon", "Creation.date"}) keys.emplace_back(kLabelCatalog, key);
  for (const char* key : {"MESS_NOERR",
                          "CheckRep.Global.Results",
                          "Level.Report.Title",
                          "Found.Report.Title",
                          "Errors.Report.Title",
                          "Priority.Report.Title",
                          "CanBeFixed.Report.Title",
                          "Corrected.Report.Title",
                          "Report.Codes.CanBeFixed",
                          "Report.Codes.Fixed",
                          "MESS_FIXED",
                          "MESS_UNFIXED",
                          "MESS_BEGCHECK",
                          "MESS_ENDCHECK",
                          "MESS_CANBECORR",
                          "MESS_SEVERITY",
                          "MESS_BEGCLEAN",
                          "MESS_ENDCLEAN",
                          "MESS_ERRCORR",
                          "ERR_UNFIXED"}) {
    keys.emplace_back(kReportCatalog, key);
  }

  ::testing::internal::CaptureStderr();
  std::string lacking;
  for (const auto& [catalog, key] : keys) {
    const std::string text = Text(catalog, key);
    if (text == "<missing>" || text.empty()) lacking += std::string(catalog) + ":" + key + " ";
  }
  const std::string warnings = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(lacking, "");
  EXPECT_EQ(warnings, "");

  ZAXMsgCatalog loaded;
  EXPECT_EQ(loaded.LoadMsgCatalog(kReportCatalog), 1);
  EXPECT_EQ(loaded.LoadMsgCatalog(kLabelCatalog), 1);
}

// Catches a catalogue text that differs from the built-in text the writers use without a catalogue,
// so that a report would read differently depending on whether the catalogue loads.
TEST_F(UtilitiesShippedCatalogs, TextsEqualTheBuiltInTexts) {
  for (const char* key : {"MESS_BEGCHECK", "MESS_ENDCHECK", "MESS_FIXED", "MESS_UNFIXED", "MESS_SEVERITY",
                          "MESS_CANBECORR", "MESS_NOERR", "MESS_BEGCLEAN", "MESS_ENDCLEAN", "MESS_ERRCORR"}) {
    SCOPED_TRACE(key);
    const char* builtin = ZAXClnBaseTesting::BuiltinReportText(key);
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(Text(kReportCatalog, key), builtin);
  }
  EXPECT_EQ(Text(kReportCatalog, "ERR_UNFIXED"), "Corrupted data can not be fixed.");
  EXPECT_EQ(Text(kReportCatalog, "MESS_FIXED").rfind("         --> ", 0), 0u);  // nine blanks kept
}

// Catches a title whose width breaks the text box, a title holding the level title (read back as the
// first row of the box) or a "#" (read back as the next report's banner).
TEST_F(UtilitiesShippedCatalogs, TitlesHaveTheWidthsOfTheTextBox) {
  const std::vector<std::pair<std::string, int>> widths = {
      {"CheckRep.Global.Results", 14}, {"Found.Report.Title", 5},       {"Errors.Report.Title", 6},
      {"Priority.Report.Title", 8},    {"CanBeFixed.Report.Title", 12}, {"Corrected.Report.Title", 5},
      {"Level.Report.Title", 5},
  };
  for (const auto& [key, width] : widths) {
    SCOPED_TRACE(key);
    const ZAXUnicodeString text =
        read_ChkRepMsg(ZAXString(key.c_str()), ZAXString(kReportCatalog), nullptr, 1);
    EXPECT_EQ(text.GetLengthInChar(), width) << text.ConvertToChar();
  }
  const std::string level = Text(kReportCatalog, "Level.Report.Title");
  for (const char* key : {"CheckRep.Global.Results", "Found.Report.Title", "Errors.Report.Title",
                          "Priority.Report.Title", "CanBeFixed.Report.Title", "Corrected.Report.Title",
                          "Report.Codes.CanBeFixed", "Report.Codes.Fixed", "Level.Report.Title"}) {
    SCOPED_TRACE(key);
    const std::string text = Text(kReportCatalog, key);
    EXPECT_EQ(text.find('#'), std::string::npos);
    if (std::string(key) != "Level.Report.Title") {
      EXPECT_EQ(text.find(level), std::string::npos);
    }
  }
}

// Catches keyword display texts that collide, or that one text finds another inside itself.
TEST_F(UtilitiesShippedCatalogs, KeywordDisplayTextsAreDistinctAndNoneHoldsAnother) {
  std::vector<std::string> texts;
  for (const std::string& tag : kKeywordTags)
    texts.push_back(Text(kLabelCatalog, "CheckRepStaticInfo." + tag));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (std::size_t j = 0; j < texts.size(); ++j) {
      if (i == j) continue;
      SCOPED_TRACE(texts[i] + " / " + texts[j]);
      EXPECT_EQ(texts[i].find(texts[j]), std::string::npos);
    }
  }
}

// Catches a missing banner colour resource (the writers would fall back on their default).
TEST_F(UtilitiesShippedCatalogs, BannerColourResourceIsSet) {
  const ZAXUnicodeString colour = ZAXRscCatalog::BuildResource(ZAXString("ZAXRUXReportHtml"),
                                                               ZAXString("GlobalStatistics.BackGound.Color"),
                                                               nullptr, 0, ZAXUnicodeString(""));
  EXPECT_EQ(colour.IsEmpty(), 0);
  EXPECT_EQ(colour.SearchSubString(ZAXUnicodeString(" ")), -1);
}

// Catches catalogues that the build does not copy where the test environment points (CTest and
// scripts/run-unit-programs.sh set ZAX_MSGCATALOG_PATH to the build tree's staged copies).
TEST(UtilitiesShippedCatalogsInstalled, TestEnvironmentFindsTheBuildTreeCopies) {
  const char* path = std::getenv("ZAX_MSGCATALOG_PATH");
  ASSERT_NE(path, nullptr) << "the test environment must set ZAX_MSGCATALOG_PATH";
  EXPECT_STREQ(path, ZAX_TEST_CATALOG_DIR);
  ZAXMsgCatalog::SetSearchPath(nullptr);
  ZAXMsgCatalog catalog;
  EXPECT_EQ(catalog.LoadMsgCatalog(kReportCatalog), 1);
  EXPECT_EQ(catalog.LoadMsgCatalog(kLabelCatalog), 1);
  EXPECT_STREQ(read_ChkRepMsg(ZAXString("MESS_NOERR"), ZAXString(kReportCatalog), nullptr, 1).ConvertToChar(),
               ZAXClnBaseTesting::BuiltinReportText("MESS_NOERR"));
}

// Catches a build tree reached without ZAX_MSGCATALOG_PATH: the library in the build tree still
// registers the installed layout's folder relative to itself, and that folder must hold none of the
// build's catalogues, nor may the staged folder be searched.
TEST(UtilitiesShippedCatalogsInstalled, BuildTreeIsReachedOnlyThroughTheVariable) {
  const zax_test::ScopedEnv noOverride("ZAX_MSGCATALOG_PATH", nullptr);
  ZAXMsgCatalog::SetSearchPath(nullptr);
  const std::string searched = ZAXMsgCatalog::GetSearchPath().ConvertToChar();
  EXPECT_NE(searched.find("/msgcatalog"), std::string::npos)
      << "the library registers its folder: " << searched;
  EXPECT_EQ((":" + searched + ":").find(":" ZAX_TEST_CATALOG_DIR ":"), std::string::npos) << searched;
  ZAXMsgCatalog catalog;
  EXPECT_EQ(catalog.LoadMsgCatalog(kReportCatalog), 0) << searched;
  EXPECT_EQ(catalog.LoadMsgCatalog(kLabelCatalog), 0) << searched;
  EXPECT_EQ(ZAXRscCatalog::BuildResource(ZAXString("ZAXRUXReportHtml"),
                                         ZAXString("GlobalStatistics.BackGound.Color"), nullptr, 0,
                                         ZAXUnicodeString(""))
                .IsEmpty(),
            1);
}

}  // namespace
