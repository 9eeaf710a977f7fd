// The report's construction, accessors, destruction and copies: initial values, environment, module-wide
// resets, and ownership of rules and objects (each rule deleted once, each object released once, whichever of
// a report and its copies goes first).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportTestPeer.h"
#include "ZAXCheckRule.h"
#include "ZAXClnBaseTesting.h"
#include "ZAXDocument.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXTestSupport.h"

namespace {

// Events of a test in the order they happen ("delete r1", "release A").
using EventLog = std::vector<std::string>;

std::string Join(const EventLog& log) {
  std::string text;
  for (const std::string& e : log) text += e + "\n";
  return text;
}

// A rule that logs its deletion; it can also count deletions so that a double delete shows.
class LoggedRule : public ZAXCheckRule {
 public:
  LoggedRule(const char* code, EventLog* log) : _log(log) {
    _RuleCode = code;
    _Fixable = 1;
  }
  ~LoggedRule() override { _log->push_back(std::string("delete ") + _RuleCode.ConvertToChar()); }

 private:
  EventLog* _log;
};

// A component that logs its releases; the test keeps its own reference, so it is never freed by the report.
class LoggedObject : public zax_test::CountingComponent {
 public:
  LoggedObject(const char* name, EventLog* log) : _label(name), _log(log) {}
  unsigned long Release() override {
    _log->push_back("release " + _label);
    return CountingComponent::Release();
  }

 private:
  std::string _label;
  EventLog* _log;
};

// A document that counts its releases.
class CountingDocument : public ZAXDocument {
 public:
  unsigned long Release() override {
    ++releaseCalls;
    return ZAXDocument::Release();
  }
  int releaseCalls = 0;
};

// Clears every variable the constructor reads, for the scope of a test.
struct CleanEnvironment {
  zax_test::ScopedEnv message{"CHECKREP_MESSAGE", nullptr};
  zax_test::ScopedEnv tested{"CheckRepresentationTestedRule", nullptr};
  zax_test::ScopedEnv qrb{"QRB_UTK_OUT", nullptr};
};

// Catches a wrong initial value of any member that the later operations start from.
TEST(ReportLifecycleTest, LifecycleDefaultsWithoutName) {
  CleanEnvironment env;
  ZAXCheckReport report(nullptr, 1, 0);
  ZAXCheckReportTestPeer peer(report);
  EXPECT_EQ(peer.ObjectName(), nullptr);
  EXPECT_EQ(peer.WriteReportFile(), 0);
  EXPECT_EQ(peer.FixableOnly(), 0);
  EXPECT_EQ(peer.MessageLevel(), 1);
  EXPECT_EQ(peer.IdxToStart(), 1);
  EXPECT_EQ(report.GetNbRules(), 0);
  EXPECT_EQ(report.GetObjectList(), nullptr);
  EXPECT_EQ(report.GetRuleList(), nullptr);
  EXPECT_EQ(peer.MessageList(), nullptr);
  EXPECT_EQ(report.GetErrorRepository(), "");
  EXPECT_EQ(report.GetCorrectedErrors(), 0);
  EXPECT_EQ(report.IsRepairForced(), 0);
  EXPECT_EQ(peer.InitError(), 0);
  const int* severities = report.GetSeveritiesTab();
  ASSERT_NE(severities, nullptr);
  EXPECT_EQ(std::vector<int>(severities, severities + 4), std::vector<int>({0, 0, 0, 0}));
  ASSERT_NE(report.GetCounter(), nullptr);
  EXPECT_EQ(report.GetCounter()->Size(), 0);
  ASSERT_NE(peer.ActiveCodes(), nullptr);
  EXPECT_EQ(peer.ActiveCodes()->Size(), 0);
  EXPECT_EQ(peer.ActiveCodes()->GetDimension(), 501);
  EXPECT_EQ(peer.AuthorizedSeverities(), nullptr);
  EXPECT_EQ(peer.Document(), nullptr);
  EXPECT_EQ(report._BaseCleanCall, 1);
  EXPECT_EQ(report._DocumentCleanCall, 0);
  EXPECT_EQ(report._CurrentIndex, 0);
  EXPECT_EQ(peer.CheckCleanIteration(), 0);
  EXPECT_EQ(peer.HtmFormat(), 0);
  EXPECT_EQ(peer.TxtFormat(), 1);
  EXPECT_EQ(peer.StreamQuality(), "");
  EXPECT_EQ(report.GetLinkManager().IsNull(), 1);
}

// Catches a name that is not copied (the caller's buffer may go away) and a wrong file switch.
TEST(ReportLifecycleTest, LifecycleNameIsCopiedAndFileSwitchRead) {
  CleanEnvironment env;
  std::string name = "/tmp/report.txt";
  ZAXCheckReport report(name.c_str(), 0, 0);
  name.assign(name.size(), '#');
  ZAXCheckReportTestPeer peer(report);
  ASSERT_NE(peer.ObjectName(), nullptr);
  EXPECT_STREQ(peer.ObjectName(), "/tmp/report.txt");
  EXPECT_EQ(peer.WriteReportFile(), 1);
  ZAXCheckReport other("x", 7, 0);
  EXPECT_EQ(ZAXCheckReportTestPeer(other).WriteReportFile(), 0);
}

// Catches a constructor whose trace lines differ from the documented ones or do not nest.
TEST(ReportLifecycleTest, LifecycleConstructorTrace) {
  CleanEnvironment env;
  (void)ChkRepRgIncr(INT_MIN);
  zax_test::TraceCapture capture(CheckRepTrace);
  { ZAXCheckReport named("a/b.txt", 0, 0); }
  { ZAXCheckReport unnamed(nullptr, 0, 0); }
  EXPECT_EQ(capture.Text(),
            "--> ZAXCheckReport:ZAXCheckReport\n"
            "  --- ZAXCheckReport:ZAXCheckReport Obj <a/b.txt>\n"
            "  --- Allocate HDICO size=0 and Dimension=501\n"
            "<-- ZAXCheckReport:ZAXCheckReport\n"
            "--> ZAXCheckReport:ZAXCheckReport\n"
            "  --- ZAXCheckReport:ZAXCheckReport Obj <>\n"
            "  --- Allocate HDICO size=0 and Dimension=501\n"
            "<-- ZAXCheckReport:ZAXCheckReport\n");
}

// Catches a repair-only setting that maps values other than 2 and 3, or maps them wrongly.
TEST(ReportLifecycleTest, LifecycleFixableOnlyMapping) {
  CleanEnvironment env;
  const struct {
    short given;
    short stored;
  } cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 4}, {5, 5}, {-1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE("fixableOnly " + std::to_string(c.given));
    ZAXCheckReport report(nullptr, 1, c.given);
    EXPECT_EQ(ZAXCheckReportTestPeer(report).FixableOnly(), c.stored);
  }
}

// Catches a message level read with atoi's undefined overflow, or not read at each construction.
TEST(ReportLifecycleTest, LifecycleMessageLevelFromEnvironment) {
  CleanEnvironment env;
  const struct {
    const char* text;
    int level;
  } cases[] = {
      {nullptr, 1},
      {"3", 3},
      {"abc", 0},
      {"", 0},
      {"  12xyz", 12},
      {"-4", -4},
      {"+7", 7},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "(unset)");
    zax_test::ScopedEnv level("CHECKREP_MESSAGE", c.text);
    ZAXCheckReport report(nullptr, 1, 0);
    EXPECT_EQ(ZAXCheckReportTestPeer(report).MessageLevel(), c.level);
  }
}

// Catches a guard switched on by one tested-rule variable alone.
TEST(ReportLifecycleTest, LifecycleTestedRuleNeedsBothVariables) {
  CleanEnvironment env;
  const struct {
    const char* tested;
    const char* qrb;
    int mode;
  } cases[] = {{nullptr, nullptr, 0}, {"1", nullptr, 0}, {nullptr, "out", 0}, {"", "", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tested != nullptr ? "tested " : "") + (c.qrb != nullptr ? "qrb" : ""));
    ZAXClnBaseTesting::SetTestedRuleMode(0);
    zax_test::ScopedEnv tested("CheckRepresentationTestedRule", c.tested);
    zax_test::ScopedEnv qrb("QRB_UTK_OUT", c.qrb);
    ZAXCheckReport report(nullptr, 1, 0);
    EXPECT_EQ(ZAXClnBaseTesting::Guard().testedRuleMode, c.mode);
  }
  ZAXClnBaseTesting::SetTestedRuleMode(0);
}

// Catches a constructor that sets the tested-rule mode back to 0.
TEST(ReportLifecycleTest, LifecycleTestedRuleModeIsNeverCleared) {
  CleanEnvironment env;
  {
    zax_test::ScopedEnv tested("CheckRepresentationTestedRule", "1");
    zax_test::ScopedEnv qrb("QRB_UTK_OUT", "/tmp");
    ZAXCheckReport first(nullptr, 1, 0);
  }
  ASSERT_EQ(ZAXClnBaseTesting::Guard().testedRuleMode, 1);
  ZAXCheckReport second(nullptr, 1, 0);
  EXPECT_EQ(ZAXClnBaseTesting::Guard().testedRuleMode, 1);
  ZAXClnBaseTesting::SetTestedRuleMode(0);
}

// Catches module-wide guard state that survives a new report or the end of a report.
TEST(ReportLifecycleTest, LifecycleResetsModuleWideState) {
  CleanEnvironment env;
  (void)ChkRepRgIncr(INT_MIN);
  auto* document = new CountingDocument;  // the test's reference
  {
    ZAXCheckReport first(nullptr, 1, 0);
    {
      zax_test::TraceCapture capture(CheckRepTrace);
      first.SetRUXMode(1);
      EXPECT_EQ(capture.Text(), "--- ZAXCheckReport:SetRUXMode 1\n");
    }
    EXPECT_EQ(ZAXClnBaseTesting::Guard().reportRUXMode, 1);
    ZAXClnBaseTesting::SetCodeUnderCheck("RULE_1");
    ZAXCheckReport second(nullptr, 1, 0);
    EXPECT_EQ(ZAXClnBaseTesting::Guard().reportRUXMode, 0);
    EXPECT_EQ(ZAXClnBaseTesting::Guard().codeUnderCheck, "NoCode");

    first.SetRUXMode(2);
    ZAXClnBaseTesting::SetCodeUnderCheck("RULE_2");
    document->AddRef();  // the reference the guard holds
    ZAXClnBaseTesting::SetCheckedDocument(document);
    ZAXClnBaseTesting::EditAccumulators().ruleCodes.Append("R");
    ZAXClnBaseTesting::EditAccumulators().fixable.Append(1);
    ZAXClnBaseTesting::EditAccumulators().priorities.Append(2);
    ZAXClnBaseTesting::EditAccumulators().corrected.Append(0);
    ZAXClnBaseTesting::EditAccumulators().htmlRows.Append("<tr>");
  }
  EXPECT_EQ(ZAXClnBaseTesting::Guard().reportRUXMode, 0);
  EXPECT_EQ(ZAXClnBaseTesting::Guard().codeUnderCheck, "NoCode");
  EXPECT_EQ(ZAXClnBaseTesting::Guard().checkedDocument, nullptr);
  EXPECT_EQ(document->releaseCalls,
            1);  // released once, by the first destructor only
  EXPECT_EQ(ZAXClnBaseTesting::ReadAccumulators().ruleCodes.Size() +
                ZAXClnBaseTesting::ReadAccumulators().fixable.Size() +
                ZAXClnBaseTesting::ReadAccumulators().priorities.Size() +
                ZAXClnBaseTesting::ReadAccumulators().corrected.Size() +
                ZAXClnBaseTesting::ReadAccumulators().htmlRows.Size(),
            0);
  EXPECT_EQ(document->GetRefCount(), 1u);
  document->Release();
}

// Catches setters that store into the wrong member, or take or drop references they must not.
TEST(ReportLifecycleTest, LifecycleSettersAndLinkManager) {
  CleanEnvironment env;
  ZAXCheckReport report(nullptr, 1, 0);
  ZAXCheckReportTestPeer peer(report);
  report.SetForceRepair();
  report.SetInitError();
  report.PutCheckCleanIteration(3);
  report.SetCreationDateAndVersion("2024-01-01 v1");
  ZAXUnicodeString quality("K7Native");
  report.SetSreamQuality(quality);
  EXPECT_EQ(report.IsRepairForced(), 1);
  EXPECT_EQ(peer.InitError(), 1);
  EXPECT_EQ(peer.CheckCleanIteration(), 3);
  EXPECT_EQ(peer.CreationDateAndVersion(), "2024-01-01 v1");
  EXPECT_EQ(peer.StreamQuality(), "K7Native");

  zax_test::CountingComponent document;
  report.SetDocument(&document);
  EXPECT_EQ(peer.Document(), &document);
  EXPECT_EQ(document.addRefCalls + document.releaseCalls, 0);

  zax_test::CountingComponent first, second;
  report.SetLinkManager(ZAXBaseUnknown_var(&first));
  EXPECT_EQ(first.GetRefCount(), 2u);
  EXPECT_EQ(report.GetLinkManager().Get(), &first);
  report.SetLinkManager(ZAXBaseUnknown_var(&second));
  EXPECT_EQ(first.GetRefCount(), 1u);
  EXPECT_EQ(second.GetRefCount(), 2u);
  report.SetLinkManager(ZAXBaseUnknown_var());
  EXPECT_EQ(second.GetRefCount(), 1u);
  EXPECT_EQ(report.GetLinkManager().IsNull(), 1);
}

// Makes the codes active (a new report has an empty set of active codes, which refuses every rule).
void Activate(ZAXCheckReport& report, std::initializer_list<const char*> codes) {
  ZAXHashDicZAXUnicodeString* active = ZAXCheckReportTestPeer(report).ActiveCodes();
  for (const char* code : codes) {
    if (active->Locate(code) == nullptr) active->Insert(code, new ZAXUnicodeString(code));
  }
}

// Registers three pairs on objects A, B, C with rules r1, r2, r3 (and activates the codes of the other tests'
// rules).
void RegisterThree(ZAXCheckReport& report, EventLog& log, LoggedObject& a, LoggedObject& b, LoggedObject& c) {
  Activate(report, {"r1", "r2", "r3", "s4", "k4", "t1"});
  report.AddRuleAndObject(new LoggedRule("r1", &log), &a);
  report.AddRuleAndObject(new LoggedRule("r2", &log), &b);
  report.AddRuleAndObject(new LoggedRule("r3", &log), &c);
}

// Catches a destructor that misses, repeats or misorders a release or a delete (objects first to last, then
// rules last to first).
TEST(ReportLifecycleTest, LifecycleDestructorReleasesInOrder) {
  CleanEnvironment env;
  EventLog log;
  LoggedObject a("A", &log), b("B", &log), c("C", &log);
  {
    ZAXCheckReport report(nullptr, 1, 0);
    RegisterThree(report, log, a, b, c);
    EXPECT_EQ(a.GetRefCount(), 2u);
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(Join(log), "release A\nrelease B\nrelease C\ndelete r3\ndelete r2\ndelete r1\n");
  EXPECT_EQ(a.GetRefCount() + b.GetRefCount() + c.GetRefCount(), 3u);
}

// Catches a release walk that reads ahead of its position wrongly: a release or delete missed, repeated or
// misordered, or a rule read after its deletion (under the sanitizers), on lists shorter and longer than the
// walks' lookahead, with empty rule slots at the walk's ends and middle, alone and as the last of a group;
// also every message and module-wide list left empty and freed.
TEST(ReportLifecycleTest, LifecycleDestructorReleasesLongListsInOrder) {
  CleanEnvironment env;
  const std::string longText(80, 'm');  // held on the heap, not inside the string
  for (const int count : {1, 2, 7, 8, 9, 16, 17, 32, 33, 100}) {
    for (const bool grouped : {false, true}) {
      SCOPED_TRACE("count " + std::to_string(count) + (grouped ? ", last of a group" : ", alone"));
      EventLog log;
      std::vector<std::unique_ptr<LoggedObject>> objects;
      std::vector<std::string> codes;
      auto report = std::make_unique<ZAXCheckReport>(nullptr, 1, 0);
      ZAXCheckReportTestPeer peer(*report);
      for (int i = 1; i <= count; ++i) {
        codes.push_back("c" + std::to_string(i));
        peer.ActiveCodes()->Insert(codes.back().c_str(), new ZAXUnicodeString(codes.back().c_str()));
        objects.push_back(std::make_unique<LoggedObject>(("o" + std::to_string(i)).c_str(), &log));
        auto* rule = new LoggedRule(codes.back().c_str(), &log);
        rule->_ErrorMessage = (longText + codes.back()).c_str();
        rule->_ShortMessage = (codes.back() + longText).c_str();
        report->AddRuleAndObject(rule, objects.back().get());
      }
      // Empty slots: the first, one in the middle and the last (their rules are the test's to delete).
      std::vector<ZAXCheckRule*> taken;
      for (const int position : {1, (count + 1) / 2, count}) {
        ZAXCheckRule*& slot = (*report->GetRuleList())[position];
        if (slot == nullptr) continue;  // a count of 1 or 2 names a position twice
        taken.push_back(slot);
        slot = nullptr;
      }
      peer.MessageList() = new ZAXListValZAXUnicodeString(0);
      for (int i = 0; i < count; ++i) {
        peer.MessageList()->Append((longText + std::to_string(i)).c_str());
        report->AddCleanMessage((longText + std::to_string(i)).c_str());
        ZAXClnBaseTesting::EditAccumulators().ruleCodes.Append((longText + std::to_string(i)).c_str());
        ZAXClnBaseTesting::EditAccumulators().htmlRows.Append((longText + std::to_string(i)).c_str());
      }
      std::unique_ptr<ZAXCheckReport> copy;
      if (grouped) copy = std::make_unique<ZAXCheckReport>(*report);
      log.clear();
      copy.reset();  // a copy going first releases its objects and deletes no rule
      EXPECT_EQ(log.size(), grouped ? static_cast<std::size_t>(count) : 0u);
      log.clear();
      report.reset();

      std::string expected;
      for (int i = 1; i <= count; ++i) expected += "release o" + std::to_string(i) + "\n";
      for (int i = count; i >= 1; --i) {
        if (i != 1 && i != (count + 1) / 2 && i != count) expected += "delete c" + std::to_string(i) + "\n";
      }
      EXPECT_EQ(Join(log), expected);
      for (const auto& object : objects) EXPECT_EQ(object->GetRefCount(), 1u);
      EXPECT_EQ(ZAXClnBaseTesting::ReadAccumulators().ruleCodes.Size() +
                    ZAXClnBaseTesting::ReadAccumulators().htmlRows.Size(),
                0);
      for (ZAXCheckRule* rule : taken) delete rule;
    }
  }
}

// The parts of a report rendered in one text, to compare a copy with its source.
std::string Render(ZAXCheckReport& report) {
  ZAXCheckReportTestPeer peer(report);
  std::string text = std::string("name=") + (peer.ObjectName() != nullptr ? peer.ObjectName() : "(null)");
  text += " rules=";
  for (int i = 1; i <= report.GetNbRules(); ++i)
    text += std::string(report.GetRuleCode(i).ConvertToChar()) + ",";
  text += " codes=";
  ZAXHashCodeIter it(*peer.ActiveCodes());
  while (void* v = it.Next()) text += std::string(static_cast<ZAXUnicodeString*>(v)->ConvertToChar()) + ",";
  text += " severities=";
  for (int i = 0; i < 4; ++i) text += std::to_string(report.GetSeveritiesTab()[i]);
  text += " authorised=";
  for (int i = 1; i <= peer.AuthorizedSeverities()->Size(); ++i)
    text += std::to_string((*peer.AuthorizedSeverities())[i]);
  text += " counter=" + std::to_string(report.GetCounter()->Size());
  text += " messages=" + std::to_string(peer.MessageList()->Size());
  text += " idx=" + std::to_string(peer.IdxToStart()) + " level=" + std::to_string(peer.MessageLevel());
  text += " quality=" + std::string(peer.StreamQuality().ConvertToChar());
  return text;
}

// Fills every owned part of a report with recognisable content.
void Fill(ZAXCheckReport& report) {
  ZAXCheckReportTestPeer peer(report);
  Activate(report, {"r1", "r2", "r3"});
  peer.AuthorizedSeverities() = new ZAXRawCollint(0);
  peer.AuthorizedSeverities()->Append(0);
  peer.AuthorizedSeverities()->Append(2);
  peer.MessageList() = new ZAXListValZAXUnicodeString(0);
  peer.MessageList()->Append("line");
  report.GetCounter()->Append(9);
  report.GetSeveritiesTab()[2] = 5;
  peer.MessageLevel() = 4;
  ZAXUnicodeString quality("Q");
  report.SetSreamQuality(quality);
}

// Catches a copy that shares an owned part with its source (a double free, or a change through one seen
// through the other), or that misses a member.
TEST(ReportLifecycleTest, LifecycleCopyIsDeep) {
  CleanEnvironment env;
  EventLog log;
  LoggedObject a("A", &log), b("B", &log), c("C", &log);
  ZAXCheckReport source("rep.txt", 0, 0);
  Fill(source);
  RegisterThree(source, log, a, b, c);
  ZAXCheckReport copy(source);
  const std::string expected =
      "name=rep.txt rules=r1,r2,r3, codes=r1,r2,r3,s4,k4,t1, severities=0050 "
      "authorised=02 counter=1 messages=1 "
      "idx=1 level=4 quality=Q";
  EXPECT_EQ(Render(source), expected);
  EXPECT_EQ(Render(copy), expected);

  ZAXCheckReportTestPeer s(source), k(copy);
  EXPECT_NE(s.ObjectName(), k.ObjectName());
  EXPECT_NE(source.GetRuleList(), copy.GetRuleList());
  EXPECT_NE(source.GetObjectList(), copy.GetObjectList());
  EXPECT_NE(s.ActiveCodes(), k.ActiveCodes());
  EXPECT_NE(s.ActiveCodes()->Locate("r1"), k.ActiveCodes()->Locate("r1"));
  EXPECT_NE(s.AuthorizedSeverities(), k.AuthorizedSeverities());
  EXPECT_NE(s.MessageList(), k.MessageList());
  EXPECT_NE(source.GetCounter(), copy.GetCounter());
  EXPECT_NE(source.GetSeveritiesTab(), copy.GetSeveritiesTab());
  EXPECT_EQ((*source.GetRuleList())[2], (*copy.GetRuleList())[2]);
  EXPECT_EQ(a.GetRefCount(), 3u);
}

// Catches a rule deleted twice (once per report) or an object released unevenly, whichever of a report and
// its copy (by construction or by assignment) is destroyed first, also with rules registered by either after
// the copy.
TEST(ReportLifecycleTest, LifecycleCopiesShareRulesOnce) {
  CleanEnvironment env;
  for (int sourceFirst = 0; sourceFirst <= 1; ++sourceFirst) {
    for (int byAssignment = 0; byAssignment <= 1; ++byAssignment) {
      SCOPED_TRACE(std::string(sourceFirst != 0 ? "source first" : "copy first") +
                   (byAssignment != 0 ? ", assigned" : ", constructed"));
      EventLog log;
      LoggedObject a("A", &log), b("B", &log), c("C", &log);
      auto source = std::make_unique<ZAXCheckReport>(nullptr, 1, 0);
      RegisterThree(*source, log, a, b, c);
      std::unique_ptr<ZAXCheckReport> copy;
      if (byAssignment != 0) {
        copy = std::make_unique<ZAXCheckReport>(nullptr, 1, 0);
        *copy = *source;
      } else {
        copy = std::make_unique<ZAXCheckReport>(*source);
      }
      source->AddRuleAndObject(new LoggedRule("s4", &log), &a);
      copy->AddRuleAndObject(new LoggedRule("k4", &log), &b);
      std::unique_ptr<ZAXCheckReport>& firstGone = sourceFirst != 0 ? source : copy;
      std::unique_ptr<ZAXCheckReport>& lastGone = sourceFirst != 0 ? copy : source;

      firstGone.reset();
      // The survivor's rules are alive and readable.
      EXPECT_EQ(lastGone->GetRuleCode(1), "r1");
      EXPECT_EQ(lastGone->GetRuleCode(3), "r3");
      for (const std::string& e : log) EXPECT_EQ(e.rfind("delete", 0), std::string::npos) << e;
      lastGone.reset();

      int deletes = 0;
      for (const char* code : {"r1", "r2", "r3", "s4", "k4"}) {
        const int n = static_cast<int>(std::count(log.begin(), log.end(), std::string("delete ") + code));
        EXPECT_EQ(n, 1) << code;
        deletes += n;
      }
      EXPECT_EQ(deletes, 5);
      for (LoggedObject* o : {&a, &b, &c}) {
        EXPECT_EQ(o->addRefCalls, o->releaseCalls) << o->IsA();
        EXPECT_EQ(o->GetRefCount(), 1u);
      }
    }
  }
}

// Catches an assignment that leaks what the target held, and a self-assignment that frees what it then
// copies.
TEST(ReportLifecycleTest, LifecycleAssignmentReleasesTargetFirst) {
  CleanEnvironment env;
  EventLog log;
  LoggedObject a("A", &log), b("B", &log), c("C", &log), t("T", &log);
  ZAXCheckReport source(nullptr, 1, 0);
  RegisterThree(source, log, a, b, c);
  ZAXCheckReport target("old", 0, 0);
  Activate(target, {"t1"});
  target.AddRuleAndObject(new LoggedRule("t1", &log), &t);
  target = source;
  EXPECT_EQ(Join(log), "release T\ndelete t1\n");
  EXPECT_EQ(t.GetRefCount(), 1u);
  EXPECT_EQ(ZAXCheckReportTestPeer(target).ObjectName(), nullptr);
  EXPECT_EQ(target.GetNbRules(), 3);

  log.clear();
  const ZAXCheckReport& self = source;
  source = self;
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(source.GetRuleCode(2), "r2");
  EXPECT_EQ(a.GetRefCount(), 3u);
}

}  // namespace
