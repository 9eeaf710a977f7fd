// Tests of the example rule module through the real check report: which violations each rule
// registers, that the engine asks IsActive, and what the cleaners repair and say.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "CheckRepStaticInfo.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckRule.h"
#include "ZAXExampleRules.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXSampleDocumentIO.h"

namespace {

// A document parsed from `text`, released at the end of the scope.
class Doc {
 public:
  explicit Doc(const std::string& text) {
    std::string error;
    _document = ZAXSampleParseDocument("dir/Part.ZAXPART", "ZAXSAMPLE 1\n" + text, error);
    EXPECT_NE(_document, nullptr) << error;
  }
  ~Doc() {
    if (_document != nullptr) _document->Release();
  }
  Doc(const Doc&) = delete;
  Doc& operator=(const Doc&) = delete;
  ZAXSampleDocument* operator->() const { return _document; }
  ZAXSampleDocument* get() const { return _document; }

 private:
  ZAXSampleDocument* _document = nullptr;
};

// The registered violations, one "code object: message" line each.
std::string Registered(ZAXCheckReport& report) {
  std::string out;
  ZAXListPtrZAXCheckRule* rules = report.GetRuleList();
  ZAXListPtrZAXBaseUnknown* objects = report.GetObjectList();
  for (int i = 1; rules != nullptr && i <= rules->Size(); ++i) {
    ZAXBaseUnknown* object = (*objects)[i];
    const std::string name = object->IsAKindOf("ZAXSampleObject") != 0
                                 ? static_cast<ZAXSampleObject*>(object)->GetName().str()
                                 : std::string("<document>");
    out += std::string((*rules)[i]->GetRuleCode().ConvertToChar()) + " " + name + ": " +
           (*rules)[i]->GetErrorMessage().ConvertToChar() + "\n";
  }
  return out;
}

const char* kTitled = "propertyset ZAXSummaryInformation\n  string Title = T\nend\n";

}  // namespace

// Catches a rule whose severity differs from the catalogue's, or a module that loses its spread of
// cleaning levels (document level plus three object levels).
TEST(ExampleRules, DescriptionsAgreeWithTheCatalogue) {
  CheckRepStaticInfo catalogue;
  std::string levels;
  ASSERT_EQ(ZAXExampleRuleCount(), 6);
  for (int i = 1; i <= ZAXExampleRuleCount(); ++i) {
    const ZAXExampleRuleDescription* rule = ZAXExampleRuleAt(i);
    SCOPED_TRACE(rule->code);
    int severity = -1;
    int tarvin5 = 0;
    ZAXUnicodeString domain;
    ZAXListValZAXUnicodeString keywords;
    catalogue.GetInfo(ZAXUnicodeString(rule->code), severity, domain, tarvin5, keywords);
    EXPECT_EQ(severity, rule->severity);
    int level = -1;
    EXPECT_EQ(catalogue.GetDomainAndLevelfromError(ZAXUnicodeString(rule->code), domain, level), S_OK);
    levels += std::string(rule->code) + "=" + std::to_string(level) + " ";
  }
  EXPECT_EQ(levels, "DOC_3=0 OBM_10=1 OBM_13=1 MGN_3=2 KNR_0=2 PDS_2=3 ");
  EXPECT_EQ(ZAXExampleRuleAt(0), nullptr);
  EXPECT_EQ(ZAXExampleRuleAt(7), nullptr);
}

// Catches a rule that misses its violation, reports a sound object, or names the wrong object.
TEST(ExampleRules, EachRuleRegistersItsViolations) {
  struct Case {
    const char* name;
    std::string text;
    const char* expected;
  };
  const Case cases[] = {
      {"sound",
       std::string(kTitled) +
           "object S Sketch\nend\nobject P Pad\n  property length = 2\n  link p -> S\nend\n",
       ""},
      {"no summary", "", "DOC_3 <document>: The document has no property set 'ZAXSummaryInformation'.\n"},
      {"empty title", "propertyset ZAXSummaryInformation\n  string Title = \"\"\nend\n",
       "DOC_3 <document>: The property set 'ZAXSummaryInformation' has no text property 'Title'.\n"},
      {"ghost link",
       std::string(kTitled) + "object A Pad\n  link p -> A\n  link q -> Gone\n  link r -> Lost\nend\n",
       "OBM_10 A: Object 'A' links to objects the document does not hold: q -> 'Gone', r -> 'Lost'.\n"},
      {"duplicates", std::string(kTitled) + "object A Pad\nend\nobject A Body\nend\nobject A Hole\nend\n",
       "OBM_13 A: Object 'A' of type 'Body' has the name of an earlier object.\n"
       "OBM_13 A: Object 'A' of type 'Hole' has the name of an earlier object.\n"},
      {"names",
       std::string(kTitled) + "object \"\" Hole\nend\nobject \"a b\" Hole\nend\nobject a-b_c.1 Hole\nend\n",
       "MGN_3 : An object of type 'Hole' has an empty name.\n"
       "MGN_3 a b: Object name 'a b' holds characters other than A-Z a-z 0-9 . _ -.\n"},
      {"parameters",
       std::string(kTitled) + "object A Parameter\nend\nobject B Parameter\n  property value = 1x\nend\n"
                              "object C Parameter\n  property value = -1.5\nend\n",
       "KNR_0 A: Parameter 'A' has no property 'value'.\n"
       "KNR_0 B: Parameter 'B' has the value '1x', which is not a number.\n"},
      {"lengths",
       std::string(kTitled) +
           "object A Pad\n  property length = -2\nend\nobject B Pocket\n  property length = -0.5\nend\n"
           "object C Hole\n  property length = -1\nend\n",
       "PDS_2 A: Pad 'A' has the negative length -2.\nPDS_2 B: Pocket 'B' has the negative length -0.5.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc document(c.text);
    ZAXCheckReport report(nullptr, 1, 0);
    report.BuildListOfErrors(ZAXUnicodeString("File"), nullptr);
    ZAXExampleRunChecks(&report, document.get());
    EXPECT_EQ(Registered(report), c.expected);
  }
}

// Catches a number reading that parts from strtod's (the rules' contract): a sign, a point, blanks, a
// long or tiny number, or a locale whose decimal point is not '.' read differently by a fast path.
TEST(ExampleRules, NumbersAreReadAsStrtodReadsThem) {
  // The reading the rules always made: strtod over the whole text, no hex, infinity, NaN or exponent.
  const auto reference = [](const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && text.find_first_of("xXnNiIeE") == std::string::npos;
  };
  const std::string texts[] = {"5",
                               "-5",
                               "+5",
                               "-0",
                               "-0.0",
                               "0.000",
                               "2.500000",
                               "-2.5",
                               ".5",
                               "-.5",
                               "5.",
                               "-5.",
                               ".",
                               "-",
                               "+",
                               "+-5",
                               "--5",
                               "1.2.3",
                               "1,5",
                               "5a",
                               "a5",
                               "1e3",
                               "-1E3",
                               "0x10",
                               "inf",
                               "nan",
                               "12 ",
                               " 12",
                               "\t-3",
                               "\n-3",
                               "- 3",
                               "00012",
                               "-000",
                               "123456789012345678901234567890",
                               std::string(64, '9'),
                               "-" + std::string(63, '9'),
                               "-0." + std::string(62, '0'),
                               "-0." + std::string(61, '0') + "1",
                               "-0." + std::string(400, '0') + "1",
                               "-" + std::string(400, '9'),
                               "9" + std::string(400, '0') + ".5"};
  for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, locale) == nullptr) continue;  // only the installed ones
    for (const std::string& text : texts) {
      SCOPED_TRACE(std::string(locale) + " '" + text + "'");
      std::string quoted;
      for (const char c : text)
        quoted += c == '\t' ? std::string("\\t") : c == '\n' ? std::string("\\n") : std::string(1, c);
      Doc document(std::string(kTitled) + "object P Parameter\n  property value = \"" + quoted +
                   "\"\nend\nobject L Pad\n  property length = \"" + quoted + "\"\nend\n");
      ZAXCheckReport report(nullptr, 1, 0);
      report.BuildListOfErrors(ZAXUnicodeString("File"), nullptr);
      ZAXExampleRunChecks(&report, document.get());
      double value = 0;
      const bool number = reference(text, value);
      std::string expected;
      if (!number)
        expected += "KNR_0 P: Parameter 'P' has the value '" + text + "', which is not a number.\n";
      if (number && value < 0) expected += "PDS_2 L: Pad 'L' has the negative length " + text + ".\n";
      EXPECT_EQ(Registered(report), expected);
    }
  }
  std::setlocale(LC_NUMERIC, "C");
}

// Catches an engine that runs rules without asking IsActive first.
TEST(ExampleRules, InactiveCodesAreNotChecked) {
  Doc document("object A Pad\n  property length = -1\n  link p -> Gone\nend\n");
  ZAXCheckReport report(nullptr, 1, 0);
  ZAXListValZAXUnicodeString codes;
  codes.Append(ZAXUnicodeString("PDS_2"));
  report.SetActiveErrorsList(codes);
  EXPECT_EQ(ZAXExampleRunChecks(&report, document.get()), 1);
  EXPECT_EQ(Registered(report), "PDS_2 A: Pad 'A' has the negative length -1.\n");
  EXPECT_EQ(ZAXExampleRunChecks(nullptr, document.get()), 0);
  EXPECT_EQ(ZAXExampleRunChecks(&report, nullptr), 0);
}

// Catches cleaners that do not repair, do not confirm (the run would stop at the first pair), lose
// the links of a renamed object, or skip the document-level cleaning.
TEST(ExampleRules, CleanRepairsEveryFixableViolation) {
  Doc document(
      "object \"a b\" Sketch\nend\n"
      "object P Pad\n  property length = -4\n  link profile -> \"a b\"\n  link ghost -> Gone\nend\n"
      "object P Pad\nend\n"
      "object K Parameter\nend\n");
  ZAXCheckReport report(nullptr, 1, 0);
  report.BuildListOfErrors(ZAXUnicodeString("File"), nullptr);
  report.SetDocument(document.get());
  EXPECT_EQ(ZAXExampleRunChecks(&report, document.get()), 6);
  report.LaunchClean();
  std::string messages;
  const ZAXListValZAXUnicodeString all = report.GetAllCleanMessage(0);
  for (int i = 1; i <= all.Size(); ++i) messages += std::string(all[i].ConvertToChar()) + "\n";
  EXPECT_EQ(messages,
            "Title set to 'Part'.\n"
            " Summary object count set to 4.\n"
            "Removed 1 link(s) to missing objects from 'P'.\n"
            "Renamed duplicate 'P' to 'P.2'.\n"
            "Renamed 'a b' to 'a_b'.\n"
            "Corrupted data can not be fixed.\n"
            "Length of 'P' set to 4, direction reverse.\n");
  EXPECT_EQ(report.GetCorrectedErrors(), 5);
  EXPECT_EQ(document->IsDirty(), 1);
  EXPECT_EQ(
      ZAXSampleFormatDocument(*document.get()),
      "ZAXSAMPLE 1\n"
      "propertyset ZAXSummaryInformation\n"
      "  string Title = Part\n"
      "  short ObjectCount = 4\n"
      "end\n"
      "object a_b Sketch\nend\n"
      "object P Pad\n  property length = 4\n  property direction = reverse\n  link profile -> a_b\nend\n"
      "object P.2 Pad\nend\n"
      "object K Parameter\nend\n");
}

// Catches rule blocks given back too early or never: rules registered by a thread that has ended, rules
// deleted on another thread than their creator's, who then goes on registering in the same slab, and
// runs of several slabs' worth, each read whole after the others went (a sanitizer build sees a read of
// freed memory). One report at a time, as the library asks.
TEST(ExampleRules, RulesOutliveTheThreadThatMadeThemAndGoFromAnyThread) {
  std::string text = kTitled;
  for (int i = 0; i < 1500; ++i) text += "object P" + std::to_string(i) + " Pad\n  link g -> Gone\nend\n";
  Doc document(text);
  std::string expected;
  for (int i = 0; i < 1500; ++i) {
    const std::string name = "P" + std::to_string(i);
    expected.append("OBM_10 ").append(name).append(": Object '").append(name);
    expected += "' links to objects the document does not hold: g -> 'Gone'.\n";
  }
  const auto check = [&](std::unique_ptr<ZAXCheckReport>& report) {
    report = std::make_unique<ZAXCheckReport>(nullptr, 1, 0);
    report->BuildListOfErrors(ZAXUnicodeString("File"), nullptr);
    EXPECT_EQ(ZAXExampleRunChecks(report.get(), document.get()), 1500);
  };
  std::unique_ptr<ZAXCheckReport> first, second;
  std::thread([&] { check(first); }).join();  // its thread has ended: the rules stay
  check(second);
  EXPECT_EQ(Registered(*first), expected);
  std::thread([&] { first.reset(); }).join();
  EXPECT_EQ(Registered(*second), expected);
  std::thread([&] { second.reset(); }).join();
  check(first);  // in the slab this thread still cuts from, whose earlier blocks went on another thread
  EXPECT_EQ(Registered(*first), expected);
  check(second);
  first.reset();
  EXPECT_EQ(Registered(*second), expected);
}

// Catches a ghost-link repair that skips the link moved into the place of a removed one, keeps a second
// link to a removed target, drops or reorders a link that resolves, or miscounts what it removed.
TEST(ExampleRules, GhostRepairRemovesEveryGhostLinkAndKeepsTheRest) {
  struct Case {
    const char* name;
    const char* links;      // of object A, after "object A Pad\n"
    const char* message;    // the repair's clean message
    const char* remaining;  // the links of A after the clean
  };
  const Case cases[] = {
      {"one ghost last", "  link p -> A\n  link g -> Gone\n",
       "Removed 1 link(s) to missing objects from 'A'.", "  link p -> A\n"},
      {"ghosts side by side", "  link g -> G1\n  link h -> G2\n  link p -> A\n",
       "Removed 2 link(s) to missing objects from 'A'.", "  link p -> A\n"},
      {"one target twice, apart", "  link g -> G1\n  link p -> A\n  link h -> G1\n  link q -> B\n",
       "Removed 2 link(s) to missing objects from 'A'.", "  link p -> A\n  link q -> B\n"},
      {"interleaved", "  link p -> B\n  link g -> G1\n  link q -> A\n  link h -> G2\n  link i -> G2\n",
       "Removed 3 link(s) to missing objects from 'A'.", "  link p -> B\n  link q -> A\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc document(std::string(kTitled) + "object A Pad\n" + c.links + "end\nobject B Sketch\nend\n");
    ZAXCheckReport report(nullptr, 1, 0);
    report.BuildListOfErrors(ZAXUnicodeString("File"), nullptr);
    report.SetDocument(document.get());
    ASSERT_EQ(ZAXExampleRunChecks(&report, document.get()), 1);
    report.LaunchClean();
    const ZAXListValZAXUnicodeString all = report.GetAllCleanMessage(0);
    ASSERT_GE(all.Size(), 1);
    EXPECT_STREQ(all[1].ConvertToChar(), c.message);
    const std::string text = ZAXSampleFormatDocument(*document.get());
    EXPECT_NE(text.find(std::string("object A Pad\n") + c.remaining + "end\n"), std::string::npos) << text;
  }
}

// Catches a missing document-level cleaning when no document-level rule carries it: the document's
// own clean call must then refresh the summary.
TEST(ExampleRules, DocumentOwnCleanRefreshesTheSummary) {
  Doc document(std::string(kTitled) + "object A Pad\n  link p -> Gone\nend\n");
  ZAXCheckReport report(nullptr, 1, 0);
  report.BuildListOfErrors(ZAXUnicodeString("File"), nullptr);
  report.SetDocument(document.get());
  ZAXExampleRunChecks(&report, document.get());
  report.LaunchClean();
  const ZAXListValZAXUnicodeString all = report.GetAllCleanMessage(0);
  ASSERT_EQ(all.Size(), 2);
  EXPECT_STREQ(all[2].ConvertToChar(), "Summary object count set to 1.");
  const ZAXSamplePropertyValue* count =
      document->GetStore()->Find("ZAXSummaryInformation")->Find("ObjectCount");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->number, 1);
}
