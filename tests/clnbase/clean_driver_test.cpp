// The clean driver: ordering of a run by cleaning level, the per-pair lines and statistics, the
// cleaner contract (confirmation, current pair, messages, document-level cleaning) and runs that
// follow each other or stop.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CheckRepStaticInfo.h"
#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportTestPeer.h"
#include "ZAXCleanTestSupport.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXClnBaseTesting.h"
#include "ZAXListPtrZAXBaseUnknown.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXMsgCatalog.h"
#include "ZAXTestSupport.h"

using zax_clean_test::CleanableComponent;
using zax_clean_test::FakeCleaner;
using zax_clean_test::MakeRule;

namespace {

// Codes of the catalogue by cleaning level: "ZZZ_9" is unknown to it (level 0 as well).
const char* const kCodes[] = {"ZZZ_9", "MEA_0", "OBM_0", "SPM_0", "TPO_0",
                              "PDS_0", "ASM_0", "DOC_3", "DOC_4", "A&B"};

std::string Join(const ZAXListValZAXUnicodeString& list) {
  std::string text;
  for (int k = 1; k <= list.Size(); ++k) text += std::string(k > 1 ? "|" : "") + list[k].ConvertToChar();
  return text;
}

std::string Join(const ZAXRawCollint& list) {
  std::string text;
  for (int k = 1; k <= list.Size(); ++k) text += std::to_string(list[k]);
  return text;
}

class CleanDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zax_test::WriteFile(_catalogs.File("ZAXCheckReport.msgcat"), "Rule.Hash = \"Rule #\";\n");
    zax_test::WriteFile(_catalogs.File("GenHtmlCheckRep.msgcat"),
                        "ERR_UNFIXED = \"Cannot be fixed here.\";\n");
    ZAXMsgCatalog::SetSearchPath(_catalogs.Path().c_str());
    report = NewReport();
  }

  void TearDown() override {
    report.reset();
    for (CleanableComponent* component : _components) {
      SCOPED_TRACE(component->IsA());
      EXPECT_EQ(component->addRefCalls, component->releaseCalls);  // the report's reference only
      component->Release();
    }
    for (FakeCleaner* cleaner : _cleaners) {
      EXPECT_EQ(cleaner->addRefCalls, cleaner->releaseCalls);  // every query released once
      cleaner->Release();
    }
    for (bool deleted : _deleted) EXPECT_TRUE(deleted);
    ZAXMsgCatalog::SetSearchPath(nullptr);
  }

  static std::unique_ptr<ZAXCheckReport> NewReport() {
    auto made = std::make_unique<ZAXCheckReport>(nullptr, 1, 0);
    ZAXListValZAXUnicodeString codes;
    for (const char* code : kCodes) codes.Append(code);
    made->SetActiveErrorsList(codes);
    return made;
  }

  FakeCleaner* NewCleaner() {
    _deleted.push_back(false);
    _cleaners.push_back(new FakeCleaner(&_deleted.back()));
    return _cleaners.back();
  }

  // A component named `name` (a literal), answering the clean interface with `cleaner` (may be null).
  CleanableComponent* NewComponent(const char* name, FakeCleaner* cleaner) {
    _deleted.push_back(false);
    _components.push_back(new CleanableComponent(cleaner, &_deleted.back(), name));
    return _components.back();
  }

  // Registers a pair on a new component; a fixable pair gets a confirming cleaner of its own.
  FakeCleaner* Add(const char* code, short severity, bool fixable, const char* name,
                   ZAXCheckReport* target = nullptr) {
    FakeCleaner* cleaner = fixable ? NewCleaner() : nullptr;
    (target != nullptr ? target : report.get())
        ->AddRuleAndObject(MakeRule(code, severity, fixable), NewComponent(name, cleaner));
    return cleaner;
  }

  // Everything the driver leaves behind, one item per line.
  static std::string State(ZAXCheckReport& r) {
    ZAXCheckReportTestPeer peer(r);
    std::string text = "pairs:";
    for (int k = 1; k <= r.GetNbRules(); ++k) {
      ZAXBaseUnknown* object = (*r.GetObjectList())[k];
      text += std::string(" ") + r.GetRuleCode(k).ConvertToChar() + "/" +
              (object != nullptr ? object->IsA() : "-");
    }
    text += "\nidx=" + std::to_string(peer.IdxToStart()) + " current=" + std::to_string(r._CurrentIndex) +
            " corrected=" + std::to_string(r.GetCorrectedErrors()) +
            " doc=" + std::to_string(r._DocumentCleanCall);
    text += "\ntext: " + (peer.MessageList() != nullptr ? Join(*peer.MessageList()) : std::string("(none)"));
    text += "\nhtml: " + Join(ZAXClnBaseTesting::ReadAccumulators().htmlRows);
    text += "\ncodes: " + Join(ZAXClnBaseTesting::ReadAccumulators().ruleCodes);
    text += "\npriorities: " + Join(ZAXClnBaseTesting::ReadAccumulators().priorities);
    text += "\nfixable: " + Join(ZAXClnBaseTesting::ReadAccumulators().fixable);
    text += "\ncorrected: " + Join(ZAXClnBaseTesting::ReadAccumulators().corrected);
    text += "\nmessages: " + Join(r.GetAllCleanMessage(0)) + "\n";
    return text;
  }

  std::unique_ptr<ZAXCheckReport> report;

 private:
  zax_test::TempDir _catalogs;
  std::deque<bool> _deleted;
  std::vector<CleanableComponent*> _components;
  std::vector<FakeCleaner*> _cleaners;
};

std::string Row(int i, const std::string& label) {
  return "<TR><TD VALIGN=TOP WIDTH=150><B><FONT COLOR=RED>Rule # " + std::to_string(i) + " (" + label +
         ")</FONT></B><TD> => ";
}

// Catches a driver that does anything, or leaves a trace level open, on a report without pairs.
TEST_F(CleanDriverTest, NoPairsTracesEntryAndExitOnly) {
  const std::string before = State(*report);
  zax_test::TraceCapture trace(CheckRepTrace);
  report->LaunchClean();
  EXPECT_EQ(trace.Text(), "--> ZAXCheckReport:LaunchClean\n<-- ZAXCheckReport:LaunchClean\n");
  EXPECT_EQ(State(*report), before);
  EXPECT_EQ(ZAXCheckReportTestPeer(*report).IdxToStart(), 1);
}

// Catches an ordering that is not by level, not stable, or that moves rules without their objects;
// and lines or statistics written in registration order instead of the sorted one.
TEST_F(CleanDriverTest, LevelsThreeOneOneCleanInOrderBCA) {
  FakeCleaner* a = Add("PDS_0", 3, true, "a");
  FakeCleaner* b = Add("OBM_0", 1, false, "b");
  FakeCleaner* c = Add("SPM_0", 7, true, "c");
  ASSERT_EQ(b, nullptr);
  report->LaunchClean();
  EXPECT_EQ(State(*report),
            "pairs: OBM_0/b SPM_0/c PDS_0/a\n"
            "idx=4 current=0 corrected=2 doc=0\n"
            "text: Rule # 1 (OBM_0) => Cannot be fixed here.|Rule # 2 (SPM_0) => |Rule # 3 (PDS_0) => \n"
            "html: " +
                Row(1, "OBM_0") + "Cannot be fixed here.|" + Row(2, "SPM_0") + "|" + Row(3, "PDS_0") +
                "\n"
                "codes: OBM_0|SPM_0|PDS_0\n"
                "priorities: 133\n"
                "fixable: 011\n"
                "corrected: 011\n"
                "messages: Cannot be fixed here.\n");
  ASSERT_EQ(c->calls.size(), 1u);
  EXPECT_EQ(c->calls[0].currentIndex, 2);
  EXPECT_EQ(c->calls[0].baseCleanCallAtStart, 0);
  EXPECT_EQ(c->calls[0].documentCleanCall, 0);
  ASSERT_EQ(a->calls.size(), 1u);
  EXPECT_EQ(a->calls[0].currentIndex, 3);
}

// Catches an unknown code that is not given level 0 (it must be cleaned first), a missing "ERR_UNFIXED"
// without its built-in fallback, and a fixable pair without a clean interface counted as corrected.
TEST_F(CleanDriverTest, UnknownCodeFirstAndFallbacks) {
  ZAXMsgCatalog::SetSearchPath("");  // no catalogue at all
  Add("OBM_0", 1, true, "level1");
  report->AddRuleAndObject(MakeRule("ZZZ_9", 2, true), NewComponent("nocleaner", nullptr));
  report->LaunchClean();
  const std::string hash =
      read_ChkRepMsg(ZAXString("Rule.Hash"), ZAXString("ZAXCheckReport"), nullptr, 0).ConvertToChar();
  ASSERT_NE(hash, "Rule #");
  ZAXCheckReportTestPeer peer(*report);
  ASSERT_NE(peer.MessageList(), nullptr);
  EXPECT_EQ(Join(*peer.MessageList()), hash + " 1 (ZZZ_9) => |" + hash + " 2 (OBM_0) => ");
  EXPECT_EQ(Join(ZAXClnBaseTesting::ReadAccumulators().fixable) + "/" +
                Join(ZAXClnBaseTesting::ReadAccumulators().corrected),
            "11/01");
  EXPECT_EQ(report->GetCorrectedErrors(), 1);
  EXPECT_EQ(report->GetAllCleanMessage(0).Size(), 0);

  report->AddRuleAndObject(MakeRule("MEA_0", 0, false), NewComponent("unfixable", nullptr));
  report->LaunchClean();
  EXPECT_EQ(Join(report->GetAllCleanMessage(0)), "Corrupted data can not be fixed.");
  EXPECT_EQ(std::string((*peer.MessageList())[3].ConvertToChar()),
            hash + " 3 (MEA_0) => Corrupted data can not be fixed.");
}

// The documented pass of adjacent exchanges over positions start..M (1-based), moving the entries of
// the three lists together; an exchange beyond the end of `objects` leaves that list alone.
void ReferencePass(std::vector<int>& levels, std::vector<ZAXCheckRule*>& rules,
                   std::vector<ZAXBaseUnknown*>& objects, int start) {
  const int m = static_cast<int>(rules.size());
  if (start >= m) return;
  for (int i = start + 1; i <= m; ++i) {
    for (int j = i; j >= start + 1; --j) {
      const std::size_t lo = static_cast<std::size_t>(j - 2), hi = static_cast<std::size_t>(j - 1);
      if (levels[lo] > levels[hi]) {
        std::swap(levels[lo], levels[hi]);
        std::swap(rules[lo], rules[hi]);
        if (j <= static_cast<int>(objects.size())) std::swap(objects[lo], objects[hi]);
      }
    }
  }
}

std::vector<int> CatalogueLevels(const std::vector<ZAXCheckRule*>& rules) {
  CheckRepStaticInfo catalogue;
  std::vector<int> levels;
  for (ZAXCheckRule* rule : rules) {
    ZAXUnicodeString domain;
    int level = 0;
    (void)catalogue.GetDomainAndLevelfromError(rule->GetRuleCode(), domain, level);  // level 0 on failure
    levels.push_back(level);
  }
  return levels;
}

template <class T, class List>
std::vector<T> ToVector(List* list) {
  std::vector<T> out;
  for (int k = 1; k <= list->Size(); ++k) out.push_back((*list)[k]);
  return out;
}

// Catches an O(n log n) ordering that differs from the documented exchange pass: unstable for equal
// levels, moving positions before the start of the run, or separating rules from their objects.
TEST_F(CleanDriverTest, OrderingMatchesTheExchangePassOnRandomLevels) {
  const char* const names[] = {"o0", "o1", "o2", "o3", "o4", "o5", "o6", "o7"};
  for (unsigned seed : {1u, 7u, 2024u}) {
    SCOPED_TRACE(seed);
    auto run = NewReport();
    std::mt19937 random(seed);
    const int firstRun = 37, secondRun = 150;
    for (int round = 0; round < 2; ++round) {
      const int start = round == 0 ? 1 : firstRun + 1;
      for (int k = 0; k < (round == 0 ? firstRun : secondRun); ++k)
        Add(kCodes[random() % 7], 1, false, names[random() % 8], run.get());
      std::vector<ZAXCheckRule*> rules = ToVector<ZAXCheckRule*>(run->GetRuleList());
      std::vector<ZAXBaseUnknown*> objects = ToVector<ZAXBaseUnknown*>(run->GetObjectList());
      std::vector<int> levels = CatalogueLevels(rules);
      ReferencePass(levels, rules, objects, start);
      run->LaunchClean();
      EXPECT_EQ(ToVector<ZAXCheckRule*>(run->GetRuleList()), rules);
      EXPECT_EQ(ToVector<ZAXBaseUnknown*>(run->GetObjectList()), objects);
    }
  }
}

// Catches pair numbers written wrong where their digit count grows (9 to 10, 99 to 100, 999 to 1000) or
// where a second run starts past the first: each text line and HTML row must carry its own position.
TEST_F(CleanDriverTest, PairNumbersFollowThePositionsAcrossRuns) {
  auto run = NewReport();
  int added = 0;
  for (const int pairs : {1003, 8}) {
    for (int k = 0; k < pairs; ++k, ++added) Add("MEA_0", 1, added % 2 == 0, "o", run.get());
    run->LaunchClean();
  }
  ZAXCheckReportTestPeer peer(*run);
  const ZAXListValZAXUnicodeString& lines = *peer.MessageList();
  const ZAXListValZAXUnicodeString& rows = ZAXClnBaseTesting::ReadAccumulators().htmlRows;
  ASSERT_EQ(lines.Size(), 1011);
  ASSERT_EQ(rows.Size(), 1011);
  for (int k = 1; k <= lines.Size(); ++k) {
    SCOPED_TRACE(k);
    const std::string tail = k % 2 == 1 ? "" : "Cannot be fixed here.";
    EXPECT_EQ(lines[k].ConvertToChar(), "Rule # " + std::to_string(k) + " (MEA_0) => " + tail);
    EXPECT_EQ(rows[k].ConvertToChar(), Row(k, "MEA_0") + tail);
  }
}

// Catches a permutation applied to an object list that a caller made shorter than the rule list: the
// exchange pass then moves the rules alone past the end of the objects.
TEST_F(CleanDriverTest, OrderingWithListsOutOfStepFollowsTheExchangePass) {
  const char* const codes[] = {"ASM_0", "PDS_0", "OBM_0", "TPO_0", "MEA_0", "OBM_0"};
  for (const char* code : codes) Add(code, 1, false, code);
  ZAXBaseUnknown* removed = (*report->GetObjectList())[6];
  report->GetObjectList()->RemovePosition(6);
  removed->Release();  // the report's reference, now the test's to drop
  std::vector<ZAXCheckRule*> rules = ToVector<ZAXCheckRule*>(report->GetRuleList());
  std::vector<ZAXBaseUnknown*> objects = ToVector<ZAXBaseUnknown*>(report->GetObjectList());
  std::vector<int> levels = CatalogueLevels(rules);
  ReferencePass(levels, rules, objects, 1);
  report->LaunchClean();
  EXPECT_EQ(ToVector<ZAXCheckRule*>(report->GetRuleList()), rules);
  EXPECT_EQ(ToVector<ZAXBaseUnknown*>(report->GetObjectList()), objects);
  EXPECT_EQ(ZAXCheckReportTestPeer(*report).IdxToStart(), 6);  // N is the object list's length
}

// Catches a cache of levels (used while the trace is off) that changes the result of a run.
TEST_F(CleanDriverTest, SameRunWithAndWithoutTrace) {
  std::string states[2];
  for (int traced = 0; traced < 2; ++traced) {
    auto run = NewReport();
    for (const char* code : {"PDS_0", "ZZZ_9", "OBM_0", "PDS_0", "DOC_3", "OBM_0", "ASM_0", "MEA_0"})
      Add(code, 2, code[0] != 'O', code, run.get());
    if (traced == 1) {
      zax_test::TraceCapture trace(CheckRepTrace);
      run->LaunchClean();
    } else {
      run->LaunchClean();
    }
    states[traced] = State(*run);
  }
  EXPECT_EQ(states[0], states[1]);
}

// Catches trace lines that are missing, reordered, misworded, or that leave the nesting unbalanced;
// the catalogue built for the run traces its construction and one line per position, in order.
TEST_F(CleanDriverTest, TraceOfARun) {
  Add("PDS_0", 5, true, "a");
  Add("OBM_0", 2, false, "b");
  zax_test::TraceCapture trace(CheckRepTrace);
  report->LaunchClean();
  EXPECT_EQ(
      trace.Text(),
      "--> ZAXCheckReport:LaunchClean\n"
      "  --- LaunchClean Loop from 1 to the (ObjectList.Size) 2 errors detected \n"
      "  --> CheckRepStaticInfo:CheckRepStaticInfo\n"
      "  <-- CheckRepStaticInfo:CheckRepStaticInfo -> 317 errors\n"
      "  --- CheckRepStaticInfo:GetDomainAndLevelfromError : PDS_0 rule - domain is <Solid Modelling> - "
      "Domainlevel is <3>\n"
      "  --- CheckRepStaticInfo:GetDomainAndLevelfromError : OBM_0 rule - domain is <Object Modelling> - "
      "Domainlevel is <1>\n"
      "  --- LaunchClean BubbleSort from 1 to (levList.size) 2 ((RuleList.size) 2)\n"
      "  --- LaunchClean: Update the Corrrected/Fixable/... list linked to RuleList [1,2]\n"
      "  --> LaunchClean Update RuleList[1] OBM_0 of severity=2\n"
      "    --- AddRuleCode[1] =<OBM_0> - Priorities[1] =<2>\n"
      "    --- AddCleanMessage[1] = <Cannot be fixed here.>\n"
      "    --- AddFixable[1] =<0> - AddCorrected[1] =<0>\n"
      "  <-- LaunchClean End of Update of RuleList[1] OBM_0\n"
      "  --> LaunchClean Update RuleList[2] PDS_0 of severity=5\n"
      "    --- AddRuleCode[2] =<PDS_0> - Priorities[2] =<3>\n"
      "    --- LaunchClean - call Clean on Object <a>\n"
      "    --- AddFixable[2] =<1> - AddCorrected[2] =<1>\n"
      "  <-- LaunchClean End of Update of RuleList[2] PDS_0\n"
      "  --- LaunchClean - End of Loop - force _IdxToStart start index to 3\n"
      "<-- ZAXCheckReport:LaunchClean\n");
}

// Catches a driver that goes on after a cleaner did not confirm, moves _IdxToStart or _CurrentIndex,
// or cleans the document; and a next run that does not start again from the same position.
TEST_F(CleanDriverTest, UnconfirmedCleanStopsTheRunAndTheNextRunStartsAgain) {
  FakeCleaner* cleaners[4];
  const char* const names[] = {"p1", "p2", "p3", "p4"};
  for (int k = 0; k < 4; ++k) cleaners[k] = Add("OBM_0", 1, true, names[k]);
  FakeCleaner* docCleaner = NewCleaner();
  CleanableComponent* document = NewComponent("document", docCleaner);
  report->SetDocument(document);
  cleaners[1]->confirm = false;
  {
    zax_test::TraceCapture trace(CheckRepTrace);
    report->LaunchClean();
    EXPECT_TRUE(trace.Contains(
        "<** LaunchClean - Force exit due to _BaseCleanCall=FALSE when processing RuleList[2] OBM_0"));
    EXPECT_EQ(trace.Lines().back(), "<-- ZAXCheckReport:LaunchClean");
  }
  EXPECT_EQ(cleaners[2]->calls.size() + cleaners[3]->calls.size(), 0u);
  EXPECT_EQ(docCleaner->calls.size(), 0u);
  EXPECT_EQ(State(*report),
            "pairs: OBM_0/p1 OBM_0/p2 OBM_0/p3 OBM_0/p4\n"
            "idx=1 current=2 corrected=1 doc=0\n"
            "text: Rule # 1 (OBM_0) => |Rule # 2 (OBM_0) => \n"
            "html: " +
                Row(1, "OBM_0") + "|" + Row(2, "OBM_0") +
                "\n"
                "codes: OBM_0|OBM_0\n"
                "priorities: 11\n"
                "fixable: 11\n"
                "corrected: 1\n"
                "messages: \n");
  // While stopped, the queries answer for the stopped pair.
  EXPECT_EQ(report->GetCurrentRule(), (*report->GetRuleList())[2]);

  cleaners[1]->confirm = true;
  cleaners[2]->onClean = [](ZAXCheckReport* r) { r->AddCleanMessage("third"); };
  report->LaunchClean();
  EXPECT_EQ(cleaners[0]->calls.size(), 2u);
  EXPECT_EQ(cleaners[3]->calls.size(), 1u);
  EXPECT_EQ(docCleaner->calls.size(), 1u);
  ZAXCheckReportTestPeer peer(*report);
  EXPECT_EQ(peer.IdxToStart(), 5);
  EXPECT_EQ(report->GetCorrectedErrors(), 5);
  // The second run appends its lines after those of the stopped run; the messages of position 3 go
  // to entry 3, the first line of this run.
  EXPECT_EQ(Join(*peer.MessageList()),
            "Rule # 1 (OBM_0) => |Rule # 2 (OBM_0) => |Rule # 1 (OBM_0) => third|Rule # 2 (OBM_0) => |"
            "Rule # 3 (OBM_0) => |Rule # 4 (OBM_0) => ");
  EXPECT_EQ(Join(ZAXClnBaseTesting::ReadAccumulators().corrected), "11111");
  EXPECT_EQ(ZAXClnBaseTesting::ReadAccumulators().fixable.Size(), 6);
}

// Catches pairs registered by a cleaner being processed in the same run (N must stay fixed), or
// lost by the next run.
TEST_F(CleanDriverTest, PairsRegisteredDuringACleanWaitForTheNextRun) {
  FakeCleaner* cleaner = Add("OBM_0", 1, true, "first");
  CleanableComponent* later = NewComponent("later", nullptr);
  cleaner->onClean = [later](ZAXCheckReport* r) {
    r->AddRuleAndObject(MakeRule("ASM_0", 1, false), later);
    r->AddRuleAndObject(MakeRule("MEA_0", 1, false), later);
  };
  report->LaunchClean();
  ZAXCheckReportTestPeer peer(*report);
  EXPECT_EQ(report->GetNbRules(), 3);
  EXPECT_EQ(peer.IdxToStart(), 2);
  EXPECT_EQ(peer.MessageList()->Size(), 1);
  cleaner->onClean = nullptr;
  report->LaunchClean();
  EXPECT_EQ(peer.IdxToStart(), 4);
  EXPECT_EQ(cleaner->calls.size(), 1u);
  EXPECT_EQ(Join(*peer.MessageList()),
            "Rule # 1 (OBM_0) => |Rule # 2 (MEA_0) => Cannot be fixed here.|Rule # 3 (ASM_0) => Cannot be "
            "fixed here.");
}

// Catches messages lost from the pair's line, separated by something, escaped in the text line or
// left raw in the HTML row; and a code or link placed raw into the HTML row.
TEST_F(CleanDriverTest, CleanerMessagesGoToItsLineRawAndEscapedInHtml) {
  ZAXCheckReportTestPeer peer(*report);
  report->SetDocPath("basic.htm", "errors.htm?a=1&b=2");
  FakeCleaner* cleaner = Add("A&B", 1, true, "obj");
  cleaner->onClean = [](ZAXCheckReport* r) {
    r->AddCleanMessage("fixed <a>");
    r->AddCleanMessage(" & \"b\"");
  };
  report->LaunchClean();
  EXPECT_EQ(Join(*peer.MessageList()), "Rule # 1 (A&B) => fixed <a> & \"b\"");
  EXPECT_EQ(Join(ZAXClnBaseTesting::ReadAccumulators().htmlRows),
            Row(1, "<A HREF = \"errors.htm?a=1&amp;b=2#hj-A&amp;B\">A&amp;B</A>") +
                "fixed &lt;a&gt; &amp; &quot;b&quot;");
  EXPECT_EQ(Join(report->GetAllCleanMessage(7)), "fixed <a>| & \"b\"");
  report->SetDocPath("", "");  // the links are module-wide
}

// Catches the HTML rows that a run records compactly being built out of order, or a message for an
// earlier pair (a cleaner may move _CurrentIndex) landing in the wrong row or lost.
TEST_F(CleanDriverTest, MessageForAnEarlierPairGoesToItsRows) {
  ZAXCheckReportTestPeer peer(*report);
  Add("MEA_0", 1, true, "a");
  Add("OBM_0", 1, true, "b");
  FakeCleaner* third = Add("SPM_0", 1, true, "c");
  Add("TPO_0", 1, true, "d");
  third->onClean = [](ZAXCheckReport* r) {
    const int current = r->_CurrentIndex;
    r->_CurrentIndex = 1;
    r->AddCleanMessage("<first>");
    r->_CurrentIndex = current;
    r->AddCleanMessage("third");
  };
  report->LaunchClean();
  EXPECT_EQ(
      Join(*peer.MessageList()),
      "Rule # 1 (MEA_0) => <first>|Rule # 2 (OBM_0) => |Rule # 3 (SPM_0) => third|Rule # 4 (TPO_0) => ");
  EXPECT_EQ(Join(ZAXClnBaseTesting::ReadAccumulators().htmlRows),
            Row(1, "MEA_0") + "&lt;first&gt;|" + Row(2, "OBM_0") + "|" + Row(3, "SPM_0") + "third|" +
                Row(4, "TPO_0"));
}

// Catches clean messages kept in a row that is built only when read being lost, doubled, left
// unescaped or put into another row: several messages per row (an empty one among them), the rows
// read part-way through a pair and a message after that read, a row without messages, a long message,
// and lines of one code whose messages grow from pair to pair (a line is given room for the last one's).
TEST_F(CleanDriverTest, MessagesOfRowsBuiltWhenReadStayInTheirRows) {
  ZAXCheckReportTestPeer peer(*report);
  const std::string longMessage = std::string(3000, 'm') + "<&>" + std::string(3000, 'n');
  const std::string longEscaped = std::string(3000, 'm') + "&lt;&amp;&gt;" + std::string(3000, 'n');
  FakeCleaner* first = Add("MEA_0", 1, true, "a");
  FakeCleaner* second = Add("MEA_0", 1, true, "b");
  Add("MEA_0", 1, true, "c");
  FakeCleaner* fourth = Add("MEA_0", 1, true, "d");
  FakeCleaner* fifth = Add("MEA_0", 1, true, "e");
  first->onClean = [](ZAXCheckReport* r) {
    r->AddCleanMessage("a<1>");
    r->AddCleanMessage("");
    r->AddCleanMessage("b");
  };
  std::string seen;
  second->onClean = [&seen](ZAXCheckReport* r) {
    r->AddCleanMessage("x");
    seen = Join(ZAXClnBaseTesting::ReadAccumulators().htmlRows);  // builds every row recorded so far
    r->AddCleanMessage("&y");
  };
  fourth->onClean = [&longMessage](ZAXCheckReport* r) { r->AddCleanMessage(longMessage.c_str()); };
  fifth->onClean = [](ZAXCheckReport* r) { r->AddCleanMessage("'5'"); };
  report->LaunchClean();
  EXPECT_EQ(seen, Row(1, "MEA_0") + "a&lt;1&gt;b|" + Row(2, "MEA_0") + "x");
  EXPECT_EQ(Join(*peer.MessageList()),
            "Rule # 1 (MEA_0) => a<1>b|Rule # 2 (MEA_0) => x&y|Rule # 3 (MEA_0) => "
            "|Rule # 4 (MEA_0) => " +
                longMessage + "|Rule # 5 (MEA_0) => '5'");
  EXPECT_EQ(Join(ZAXClnBaseTesting::ReadAccumulators().htmlRows),
            Row(1, "MEA_0") + "a&lt;1&gt;b|" + Row(2, "MEA_0") + "x&amp;y|" + Row(3, "MEA_0") + "|" +
                Row(4, "MEA_0") + longEscaped + "|" + Row(5, "MEA_0") + "&#39;5&#39;");
  EXPECT_EQ(Join(report->GetAllCleanMessage(0)), "a<1>||b|x|&y|" + longMessage + "|'5'");
}

// Catches lines recorded compactly and built when read losing, doubling or misplacing messages: HTML
// rows whose messages outgrow a block of the store and move (several messages crossing a block's end,
// one larger than a whole block, empty ones), text lines that take theirs from the clean messages (also
// read part-way through the run, and with a message for an earlier pair between two of a line's), and
// a copy of the report, made during the run or after it, not holding every text line recorded so far
// with exactly its messages.
TEST_F(CleanDriverTest, TextLinesBuiltWhenReadSurviveBlockMovesAndCopies) {
  ZAXCheckReportTestPeer peer(*report);
  // The messages of each pair, by length ('a' + pair number, so that a misplaced one shows).
  const std::vector<std::vector<std::size_t>> lengths = {
      {100}, {}, {1500, 1500, 1500}, {0, 2000}, {9000}, {3000, 3000}, {1}, {4096}, {5000, 0, 4000}, {7}};
  constexpr int readAt = 4;  // its cleaner has the text lines built (its own too) before its messages
  // Its cleaner adds "late" to the pair before after its first message (which builds the lines up to that
  // pair, not its own), then copies the report.
  constexpr int earlierAt = 9;
  std::unique_ptr<ZAXCheckReport> during;
  std::vector<std::string> lines, rows, linesDuring;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    const int pair = static_cast<int>(i) + 1;
    lines.push_back("Rule # " + std::to_string(pair) + " (MEA_0) => ");
    rows.push_back(Row(pair, "MEA_0"));
    for (std::size_t k = 0; k < lengths[i].size(); ++k) {
      if (pair == earlierAt && k == 1) {
        lines[i - 1] += "late";
        rows[i - 1] += "late";
        linesDuring = lines;
      }
      lines[i] += std::string(lengths[i][k], static_cast<char>('a' + i));
      rows[i] += std::string(lengths[i][k], static_cast<char>('a' + i));
    }
    FakeCleaner* cleaner = Add("MEA_0", 1, true, "o");
    cleaner->onClean = [&during, &lengths, i, pair](ZAXCheckReport* r) {
      if (pair == readAt) (void)ZAXCheckReportTestPeer(*r).MessageList();
      for (std::size_t k = 0; k < lengths[i].size(); ++k) {
        if (pair == earlierAt && k == 1) {
          r->_CurrentIndex = pair - 1;
          r->AddCleanMessage("late");
          r->_CurrentIndex = pair;
          during = std::make_unique<ZAXCheckReport>(*r);
        }
        r->AddCleanMessage(std::string(lengths[i][k], static_cast<char>('a' + i)).c_str());
      }
    };
  }
  auto joined = [](const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : "|") + part;
    return text;
  };
  report->LaunchClean();
  EXPECT_EQ(Join(ZAXClnBaseTesting::ReadAccumulators().htmlRows), joined(rows));
  ZAXCheckReport after(*report);
  ZAXCheckReportTestPeer afterPeer(after);
  ASSERT_NE(during, nullptr);
  ZAXCheckReportTestPeer duringPeer(*during);
  ASSERT_NE(afterPeer.MessageList(), nullptr);
  ASSERT_NE(duringPeer.MessageList(), nullptr);
  EXPECT_EQ(Join(*afterPeer.MessageList()), joined(lines));
  EXPECT_EQ(Join(*duringPeer.MessageList()), joined(linesDuring));
  EXPECT_EQ(Join(*peer.MessageList()), joined(lines));
  during.reset();
}

// Catches a release that frees the pair lines and the clean messages of a report together walking
// past the shorter list or skipping strings when the two differ in length (pairs with no message or
// several, counts around the walk's lookahead), and an assignment over a cleaned report keeping the
// old messages rather than taking the source's.
TEST_F(CleanDriverTest, ReleaseOfLinesAndMessagesOfDifferentCounts) {
  const std::string longText(40, 'm');  // held on the heap, not inside the string
  struct Case {
    int pairs;
    int messagesPerPair;  // -1: 0, 1, 2, 3, 0, ... in turn
  };
  for (const Case c : {Case{1, 0}, Case{1, 3}, Case{16, 0}, Case{17, 2}, Case{20, -1}, Case{40, 1}}) {
    SCOPED_TRACE(std::to_string(c.pairs) + " pairs, messages " + std::to_string(c.messagesPerPair));
    auto source = NewReport();
    std::string expected;
    for (int i = 0; i < c.pairs; ++i) {
      const int count = c.messagesPerPair >= 0 ? c.messagesPerPair : i % 4;
      for (int k = 0; k < count; ++k)
        expected += (expected.empty() ? "" : "|") + longText + std::to_string(i) + "." + std::to_string(k);
      FakeCleaner* cleaner = Add("MEA_0", 1, true, "o", source.get());
      cleaner->onClean = [longText, i, count](ZAXCheckReport* r) {
        for (int k = 0; k < count; ++k)
          r->AddCleanMessage((longText + std::to_string(i) + "." + std::to_string(k)).c_str());
      };
    }
    source->LaunchClean();
    ASSERT_EQ(Join(source->GetAllCleanMessage(0)), expected);
    auto target = NewReport();
    Add("OBM_0", 1, true, "t", target.get())->onClean = [&longText](ZAXCheckReport* r) {
      for (int k = 0; k < 20; ++k) r->AddCleanMessage((longText + "old").c_str());
    };
    target->LaunchClean();
    *target = *source;
    EXPECT_EQ(Join(target->GetAllCleanMessage(0)), expected);
    ZAXCheckReportTestPeer targetPeer(*target);
    ZAXCheckReportTestPeer sourcePeer(*source);
    ASSERT_NE(targetPeer.MessageList(), nullptr);
    EXPECT_EQ(Join(*targetPeer.MessageList()), Join(*sourcePeer.MessageList()));
    source.reset();
    EXPECT_EQ(Join(target->GetAllCleanMessage(0)), expected);
  }
}

// Catches rows recorded with the shapes of a table that another report's end emptied part-way through
// the run (its destructor empties the module's lists): the rows after it must still be whole.
TEST_F(CleanDriverTest, RowsAfterAnotherReportEndsDuringTheRun) {
  Add("MEA_0", 1, true, "a");
  FakeCleaner* second = Add("MEA_0", 1, true, "b");
  Add("MEA_0", 1, true, "c");
  Add("OBM_0", 1, true, "d");
  second->onClean = [](ZAXCheckReport* r) {
    { ZAXCheckReport other(nullptr, 1, 0); }
    r->AddCleanMessage("after");  // its row went with the lists
  };
  report->LaunchClean();
  EXPECT_EQ(Join(ZAXClnBaseTesting::ReadAccumulators().htmlRows), Row(3, "MEA_0") + "|" + Row(4, "OBM_0"));
  EXPECT_EQ(Join(ZAXClnBaseTesting::ReadAccumulators().ruleCodes), "MEA_0|OBM_0");
}

// Catches a cleaner handed the wrong pair: after sorting, _CurrentIndex, GetCurrentRule and
// GetCurrentCode must all name the pair being cleaned; outside the run they answer nothing.
TEST_F(CleanDriverTest, CleanerSeesItsOwnPair) {
  FakeCleaner* late = Add("PDS_0", 1, true, "late");
  FakeCleaner* early = Add("OBM_0", 1, true, "early");
  std::vector<std::string> seen;
  auto look = [&seen](ZAXCheckReport* r) {
    ZAXCheckRule* rule = r->GetCurrentRule();
    seen.push_back(std::to_string(r->GetCurrentIndex()) + ":" + r->GetCurrentCode().ConvertToChar() + ":" +
                   (rule != nullptr && rule == (*r->GetRuleList())[r->_CurrentIndex]
                        ? rule->GetRuleCode().ConvertToChar()
                        : "?"));
  };
  late->onClean = look;
  early->onClean = look;
  report->LaunchClean();
  EXPECT_EQ(seen, (std::vector<std::string>{"1:OBM_0:OBM_0", "2:PDS_0:PDS_0"}));
  EXPECT_EQ(report->GetCurrentRule(), nullptr);
  EXPECT_EQ(std::string(report->GetCurrentCode().ConvertToChar()), "");
}

// Catches the document-level cleaning handed out twice, to the wrong call, or not at all: after a
// document-level code it goes to the next clean call, otherwise to the document at the end (with
// position 0 and code "DOC_4"), and never when no object was cleaned.
TEST_F(CleanDriverTest, DocumentLevelCleaningOncePerRun) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, bool>> pairs;  // code, fixable (registration order = clean order)
    std::string objectCalls;                          // documentCleanCall seen by each object clean call
    bool documentCalled;
  };
  const Case cases[] = {
      {"DOC_3 unfixable, then a fixable pair", {{"DOC_3", false}, {"DOC_4", true}}, "1", false},
      {"two fixable pairs, no document-level code", {{"MEA_0", true}, {"ZZZ_9", true}}, "00", true},
      {"DOC_4 fixable itself, then another", {{"DOC_4", true}, {"DOC_3", true}}, "10", false},
      {"nothing fixable", {{"DOC_3", false}, {"MEA_0", false}}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = NewReport();
    std::vector<FakeCleaner*> cleaners;
    for (const auto& [code, fixable] : c.pairs) cleaners.push_back(Add(code, 1, fixable, code, run.get()));
    FakeCleaner* docCleaner = NewCleaner();
    run->SetDocument(NewComponent("document", docCleaner));
    run->LaunchClean();
    std::string seen;
    for (FakeCleaner* cleaner : cleaners) {
      if (cleaner == nullptr) continue;
      for (const auto& call : cleaner->calls) seen += std::to_string(call.documentCleanCall);
    }
    EXPECT_EQ(seen, c.objectCalls);
    ASSERT_EQ(docCleaner->calls.size(), c.documentCalled ? 1u : 0u);
    if (c.documentCalled) {
      EXPECT_EQ(docCleaner->calls[0].currentIndex, 0);
      EXPECT_EQ(docCleaner->calls[0].documentCleanCall, 1);
      EXPECT_EQ(docCleaner->calls[0].currentCode, "DOC_4");
      EXPECT_EQ(docCleaner->calls[0].baseCleanCallAtStart, 1);  // left as the last object call set it
    }
    EXPECT_EQ(run->IsDocumentCleanCall(), 0);
  }
}

// Catches a second run that processes earlier pairs again or numbers the new ones from 1.
TEST_F(CleanDriverTest, SecondRunProcessesOnlyNewPairs) {
  Add("PDS_0", 1, false, "a");
  Add("OBM_0", 1, true, "b");
  Add("MEA_0", 1, false, "c");
  report->LaunchClean();
  Add("ASM_0", 2, true, "d");
  Add("TPO_0", 3, false, "e");
  EXPECT_EQ(report->GetErrors(0), 2);
  report->LaunchClean();
  EXPECT_EQ(
      State(*report),
      "pairs: MEA_0/c OBM_0/b PDS_0/a TPO_0/e ASM_0/d\n"
      "idx=6 current=0 corrected=2 doc=0\n"
      "text: Rule # 1 (MEA_0) => Cannot be fixed here.|Rule # 2 (OBM_0) => |Rule # 3 (PDS_0) => Cannot be "
      "fixed here.|Rule # 4 (TPO_0) => Cannot be fixed here.|Rule # 5 (ASM_0) => \n"
      "html: " +
          Row(1, "MEA_0") + "Cannot be fixed here.|" + Row(2, "OBM_0") + "|" + Row(3, "PDS_0") +
          "Cannot be fixed here.|" + Row(4, "TPO_0") + "Cannot be fixed here.|" + Row(5, "ASM_0") +
          "\n"
          "codes: MEA_0|OBM_0|PDS_0|TPO_0|ASM_0\n"
          "priorities: 11132\n"
          "fixable: 01001\n"
          "corrected: 01001\n"
          "messages: Cannot be fixed here.|Cannot be fixed here.|Cannot be fixed here.\n");
  // A run without new pairs changes nothing but its trace.
  const std::string before = State(*report);
  report->LaunchClean();
  EXPECT_EQ(State(*report), before);
}

// Catches a message added outside a run being written into some pair's line.
TEST_F(CleanDriverTest, MessageOutsideARunGoesToTheListOnly) {
  Add("MEA_0", 1, true, "a");
  report->LaunchClean();
  report->AddCleanMessage("later");
  ZAXCheckReportTestPeer peer(*report);
  EXPECT_EQ(Join(*peer.MessageList()), "Rule # 1 (MEA_0) => ");
  EXPECT_EQ(Join(ZAXClnBaseTesting::ReadAccumulators().htmlRows), Row(1, "MEA_0"));
  EXPECT_EQ(Join(report->GetAllCleanMessage(0)), "later");
  EXPECT_EQ(Join(report->GetAllCleanMessage(7)), "later");
}

// Catches what a run keeps per code for its lines mixing up codes that share their first eight bytes
// and their length, or outliving documentation addresses that a cleaner changes part-way through.
TEST_F(CleanDriverTest, PairLinesFollowEachCodeAndTheAddressesOfTheMoment) {
  auto run = std::make_unique<ZAXCheckReport>(nullptr, 1, 0);
  ZAXListValZAXUnicodeString codes;
  for (const char* code : {"LONGCODE_1", "LONGCODE_2", "Basic"}) codes.Append(code);
  run->SetActiveErrorsList(codes);
  run->SetDocPath("basic.htm", "errors.htm");
  Add("LONGCODE_1", 1, false, "a", run.get());
  Add("Basic", 1, false, "b", run.get());
  FakeCleaner* cleaner = Add("LONGCODE_2", 1, true, "c", run.get());
  cleaner->onClean = [](ZAXCheckReport* r) { r->SetDocPath("other-basic.htm", "other.htm"); };
  Add("LONGCODE_1", 1, false, "d", run.get());
  Add("Basic", 1, false, "e", run.get());
  Add("LONGCODE_2", 1, false, "f", run.get());
  run->LaunchClean();
  run->SetDocPath("", "");  // the links are module-wide

  ZAXCheckReportTestPeer peer(*run);
  const std::string unfixed = "Cannot be fixed here.";
  EXPECT_EQ(Join(*peer.MessageList()), "Rule # 1 (LONGCODE_1) => " + unfixed + "|Rule # 2 (Basic) => " +
                                           unfixed + "|Rule # 3 (LONGCODE_2) => |Rule # 4 (LONGCODE_1) => " +
                                           unfixed + "|Rule # 5 (Basic) => " + unfixed +
                                           "|Rule # 6 (LONGCODE_2) => " + unfixed);
  const std::string link = "<A HREF = \"";
  EXPECT_EQ(Join(ZAXClnBaseTesting::ReadAccumulators().htmlRows),
            Row(1, link + "errors.htm#hj-LONGCODE_1\">LONGCODE_1</A>") + unfixed + "|" +
                Row(2, link + "basic.htm\">Basic</A>") + unfixed + "|" +
                Row(3, link + "errors.htm#hj-LONGCODE_2\">LONGCODE_2</A>") + "|" +
                Row(4, link + "other.htm#hj-LONGCODE_1\">LONGCODE_1</A>") + unfixed + "|" +
                Row(5, link + "other-basic.htm\">Basic</A>") + unfixed + "|" +
                Row(6, link + "other.htm#hj-LONGCODE_2\">LONGCODE_2</A>") + unfixed);
  EXPECT_EQ(Join(ZAXClnBaseTesting::ReadAccumulators().ruleCodes),
            "LONGCODE_1|Basic|LONGCODE_2|LONGCODE_1|Basic|LONGCODE_2");
}

}  // namespace
