// Registration of violations (the filters in their order, ownership of refused and kept rules, the
// object kept) and the queries on the registered pairs.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportTestPeer.h"
#include "ZAXCheckRule.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXTestSupport.h"

namespace {

// A rule with a chosen code, repairability, severity and domain; it counts the questions about its
// domain and notes its deletion, both in variables owned by the test (they outlive the rule).
class ProbeRule : public ZAXCheckRule {
 public:
  ProbeRule(const char* code, unsigned char fixable = 0, short severity = 0, int domain = 1,
            bool* deleted = nullptr, int* domainCalls = nullptr)
      : _domain(domain), _deleted(deleted), _domainCalls(domainCalls) {
    _RuleCode = code;
    _Fixable = fixable;
    _Severity = severity;
  }
  ~ProbeRule() override {
    if (_deleted != nullptr) *_deleted = true;
  }
  int GetRuleDomain() override {
    if (_domainCalls != nullptr) ++*_domainCalls;
    return _domain;
  }

 private:
  int _domain;
  bool* _deleted;
  int* _domainCalls;
};

// A component whose implementation is another object (or none).
class Wrapper : public zax_test::CountingComponent {
 public:
  explicit Wrapper(ZAXBaseUnknown* impl) : _impl(impl) {}
  ZAXBaseUnknown* GetImpl(int /*flag*/) const override { return _impl; }

 private:
  ZAXBaseUnknown* _impl;
};

// A report with no tested-rule environment and the given active codes (none: no dictionary at all).
class RegistrationTest : public ::testing::Test {
 protected:
  void SetActiveCodes(std::initializer_list<const char*> codes) {
    ZAXHashDicZAXUnicodeString*& active = peer.ActiveCodes();
    active->ApplyDelete();
    for (const char* code : codes) active->Insert(code, new ZAXUnicodeString(code));
  }
  // The codes of a list of rules, joined by commas; "(null)" for no list.
  static std::string Codes(const ZAXListPtrZAXCheckRule* rules) {
    if (rules == nullptr) return "(null)";
    std::string text;
    for (int i = 1; i <= rules->Size(); ++i) {
      text += std::string(i > 1 ? "," : "") + (*rules)[i]->GetRuleCode().ConvertToChar();
    }
    return text;
  }

  // Deletion flags of rules that the fixture's report may delete at its end: they outlive it.
  bool deleted[2] = {false, false};
  // Objects registered in the fixture's report: they outlive it (it releases them at its end).
  zax_test::CountingComponent object, a, b, absent, impl;
  zax_test::ScopedEnv tested{"CheckRepresentationTestedRule", nullptr};
  zax_test::ScopedEnv message{"CHECKREP_MESSAGE", nullptr};
  ZAXCheckReport report{nullptr, 1, 0};
  ZAXCheckReportTestPeer peer{report};
};

// Catches a filter that is missing, inverted, tested on the wrong member, or consulted after a
// refusal already decided (the domain is asked last, and only when every other filter passed).
TEST_F(RegistrationTest, RegistrationFiltersInOrder) {
  enum Active { kNoDictionary, kOnlyON };
  struct Case {
    const char* name;
    int iteration;
    short fixableOnly;
    Active active;
    std::vector<int> authorised;  // empty: no authorised set
    const char* code;
    unsigned char fixable;
    short severity;
    int domain;
    bool kept;
    int domainCalls;
  };
  const Case cases[] = {
      {"plain rule", 0, 0, kOnlyON, {}, "ON", 0, 0, 1, true, 1},
      {"iteration 1, not repairable", 1, 0, kOnlyON, {}, "ON", 0, 0, 1, false, 0},
      {"iteration 1, repairable", 1, 0, kOnlyON, {}, "ON", 1, 0, 1, true, 1},
      {"iteration -1, not repairable", -1, 0, kOnlyON, {}, "ON", 0, 0, 1, true, 1},
      {"repair-only, not repairable", 0, 1, kOnlyON, {}, "ON", 0, 0, 1, false, 0},
      {"repair-only -1, not repairable", 0, -1, kOnlyON, {}, "ON", 0, 0, 1, false, 0},
      {"repair-only, repairable", 0, 1, kOnlyON, {}, "ON", 1, 0, 1, true, 1},
      {"inactive code", 0, 0, kOnlyON, {}, "OFF", 0, 0, 1, false, 0},
      {"code differs in case", 0, 0, kOnlyON, {}, "on", 0, 0, 1, false, 0},
      {"no dictionary: every code", 0, 0, kNoDictionary, {}, "OFF", 0, 0, 1, true, 1},
      {"severity 0 not authorised", 0, 0, kOnlyON, {1, 2}, "ON", 0, 0, 1, false, 0},
      {"severity 2 authorised", 0, 0, kOnlyON, {1, 2}, "ON", 0, 2, 1, true, 1},
      {"no authorised set: severity 7", 0, 0, kOnlyON, {}, "ON", 0, 7, 1, true, 1},
      {"domain 2", 0, 0, kOnlyON, {}, "ON", 0, 0, 2, false, 1},
      {"domain 4", 0, 0, kOnlyON, {}, "ON", 0, 0, 4, true, 1},
      {"domain 5", 0, 0, kOnlyON, {}, "ON", 0, 0, 5, true, 1},
      {"domain 0", 0, 0, kOnlyON, {}, "ON", 0, 0, 0, false, 1},
      {"domain 8", 0, 0, kOnlyON, {}, "ON", 0, 0, 8, false, 1},
      {"domain 3", 0, 0, kOnlyON, {}, "ON", 0, 0, 3, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zax_test::CountingComponent probe;
    ZAXCheckReport fresh(nullptr, 1, c.fixableOnly);
    ZAXCheckReportTestPeer p(fresh);
    p.CheckCleanIteration() = c.iteration;
    if (c.active == kNoDictionary) {
      p.ActiveCodes()->ApplyDelete();
      delete p.ActiveCodes();
      p.ActiveCodes() = nullptr;
    } else {
      p.ActiveCodes()->Insert("ON", new ZAXUnicodeString("ON"));
    }
    if (!c.authorised.empty()) {
      p.AuthorizedSeverities() = new ZAXRawCollint(0);
      for (int s : c.authorised) p.AuthorizedSeverities()->Append(s);
    }
    bool ruleDeleted = false;
    int domainCalls = 0;
    zax_test::TraceCapture capture(CheckRepTrace);
    fresh.AddRuleAndObject(new ProbeRule(c.code, c.fixable, c.severity, c.domain, &ruleDeleted, &domainCalls),
                           &probe);
    EXPECT_EQ(!ruleDeleted, c.kept);
    EXPECT_EQ(domainCalls, c.domainCalls);
    if (!ruleDeleted) {
      EXPECT_EQ(fresh.GetNbRules(), 1);
      EXPECT_EQ(probe.GetRefCount(), 2u);
      EXPECT_EQ(capture.Text(), "--- ZAXCheckReport:iter[" + std::to_string(c.iteration) + "]:AddRule <" +
                                    c.code + "> - RuleSize=[1] & ObjectSize=[1]\n");
    } else {
      EXPECT_EQ(fresh.GetNbRules(), 0);
      EXPECT_EQ(probe.addRefCalls, 0);
      EXPECT_TRUE(capture.Lines().empty());
    }
  }
}

// Catches a refused rule that is kept alive (a leak) or a kept one deleted, within one report.
TEST_F(RegistrationTest, RegistrationKeepsOnlyActiveCodes) {
  SetActiveCodes({"DOC_3"});
  report.AddRuleAndObject(new ProbeRule("DOC_3", 0, 0, 1, &deleted[0]), &object);
  report.AddRuleAndObject(new ProbeRule("DOC_9", 0, 0, 1, &deleted[1]), &object);
  EXPECT_EQ(report.GetNbRules(), 1);
  EXPECT_FALSE(deleted[0]);
  EXPECT_TRUE(deleted[1]);
  EXPECT_EQ(report.GetObjectList()->Size(), 1);
}

// Catches a registration that takes (or deletes) a rule given with a null object, or touches
// anything when the rule is null.
TEST_F(RegistrationTest, RegistrationNullRuleOrObjectChangesNothing) {
  SetActiveCodes({"ON"});
  int domainCalls = 0;
  auto* rule = new ProbeRule("ON", 1, 0, 1, &deleted[0], &domainCalls);
  {
    zax_test::TraceCapture capture(CheckRepTrace);
    report.AddRuleAndObject(rule, nullptr);
    report.AddRuleAndObject(nullptr, &object);
    EXPECT_TRUE(capture.Lines().empty());
  }
  EXPECT_FALSE(deleted[0]);
  EXPECT_EQ(domainCalls, 0);
  EXPECT_EQ(report.GetRuleList(), nullptr);
  EXPECT_EQ(report.GetObjectList(), nullptr);
  EXPECT_EQ(object.addRefCalls, 0);
  delete rule;  // still the caller's
}

// Catches a report that keeps (and counts a reference on) the given pointer instead of its
// implementation, or drops a pair whose implementation is null.
TEST_F(RegistrationTest, RegistrationKeepsTheImplementation) {
  SetActiveCodes({"ON"});
  Wrapper wrapper(&impl);
  Wrapper hollow(nullptr);
  report.AddRuleAndObject(new ProbeRule("ON"), &wrapper);
  report.AddRuleAndObject(new ProbeRule("ON"), &hollow);
  ASSERT_EQ(report.GetNbRules(), 2);
  ASSERT_EQ(report.GetObjectList()->Size(), 2);
  EXPECT_EQ((*report.GetObjectList())[1], &impl);
  EXPECT_EQ((*report.GetObjectList())[2], nullptr);
  EXPECT_EQ(impl.addRefCalls, 1);
  EXPECT_EQ(wrapper.addRefCalls + hollow.addRefCalls, 0);
  // Registrations on the wrapper are found through the implementation too.
  ZAXListPtrZAXCheckRule* rules = report.GetRuleListOnObject(&impl, 0);
  EXPECT_EQ(rules->Size(), 1);
  delete rules;
}

// Catches a walk that does not stop at the first position of another object, walks the wrong way,
// or answers later runs of registrations.
TEST_F(RegistrationTest, RegistrationRulesOnObjectByRun) {
  SetActiveCodes({"q1", "q2", "q3", "q4"});
  report.AddRuleAndObject(new ProbeRule("q1"), &a);
  report.AddRuleAndObject(new ProbeRule("q2"), &a);
  report.AddRuleAndObject(new ProbeRule("q3"), &b);
  report.AddRuleAndObject(new ProbeRule("q4"), &a);
  struct Case {
    const char* name;
    ZAXBaseUnknown* object;
    unsigned char fromEnd;
    const char* codes;
  };
  const Case cases[] = {
      {"A from start", &a, 0, "q1,q2"}, {"A from end", &a, 1, "q4"}, {"B from end", &b, 1, ""},
      {"B from start", &b, 0, "q3"},    {"absent", &absent, 0, ""},  {"absent from end", &absent, 1, ""},
      {"null", nullptr, 0, "(null)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZAXListPtrZAXCheckRule* rules = report.GetRuleListOnObject(c.object, c.fromEnd);
    EXPECT_EQ(Codes(rules), c.codes);
    ZAXListValZAXUnicodeString* codes = report.GetRuleCodeOnObject(c.object, c.fromEnd);
    ASSERT_NE(codes, nullptr);
    std::string joined;
    for (int i = 1; i <= codes->Size(); ++i)
      joined += std::string(i > 1 ? "," : "") + (*codes)[i].ConvertToChar();
    EXPECT_EQ(joined, c.object != nullptr ? c.codes : "");
    delete rules;  // the rules stay the report's
    delete codes;
  }
  EXPECT_EQ(report.GetRuleCode(4), "q4");
}

// Catches the active-code filter skipped when the dictionary exists but is empty: a report whose
// dictionary holds no code must refuse every rule (only a missing dictionary lets every code in).
TEST_F(RegistrationTest, RegistrationWithAnEmptyDictionaryRefusesEveryRule) {
  SetActiveCodes({});
  ASSERT_NE(peer.ActiveCodes(), nullptr);
  for (const char* code : {"DOC_3", "ON", ""}) {
    SCOPED_TRACE(code);
    bool gone = false;
    int domainCalls = 0;
    report.AddRuleAndObject(new ProbeRule(code, 1, 1, 1, &gone, &domainCalls), &object);
    EXPECT_TRUE(gone);
    EXPECT_EQ(domainCalls, 0);
  }
  EXPECT_EQ(report.GetNbRules(), 0);
  EXPECT_EQ(object.addRefCalls, 0);
}

// Catches a walk from the end that stops before position 1 when every pair is on the object (the
// last run then reaches the first position).
TEST_F(RegistrationTest, RegistrationRulesOnObjectFromEndReachPositionOne) {
  SetActiveCodes({"q1", "q2", "q3"});
  for (const char* code : {"q1", "q2", "q3"}) report.AddRuleAndObject(new ProbeRule(code), &a);
  ZAXListPtrZAXCheckRule* rules = report.GetRuleListOnObject(&a, 1);
  EXPECT_EQ(Codes(rules), "q3,q2,q1");
  delete rules;
  ZAXListValZAXUnicodeString* codes = report.GetRuleCodeOnObject(&a, 1);
  EXPECT_EQ(codes->Size(), 3);
  delete codes;
}

// Catches GetErrors counting every pair ever registered instead of the current run, or counting
// null positions and non-repairable rules when asked for repairable ones.
TEST_F(RegistrationTest, RegistrationErrorsOfTheCurrentRun) {
  SetActiveCodes({"e"});
  EXPECT_EQ(report.GetErrors(0), 0);
  EXPECT_EQ(report.GetErrors(1), 0);
  report.AddRuleAndObject(new ProbeRule("e", 1), &object);
  report.AddRuleAndObject(new ProbeRule("e", 0), &object);
  report.AddRuleAndObject(new ProbeRule("e", 1), &object);
  EXPECT_EQ(report.GetErrors(0), 3);
  EXPECT_EQ(report.GetErrors(1), 2);
  peer.IdxToStart() = 4;  // as a completed clean run leaves it
  report.AddRuleAndObject(new ProbeRule("e", 1), &object);
  report.AddRuleAndObject(new ProbeRule("e", 0), &object);
  EXPECT_EQ(report.GetNbRules(), 5);
  EXPECT_EQ(report.GetErrors(0), 2);
  EXPECT_EQ(report.GetErrors(1), 1);

  // A caller that empties a position through the list's reference: the count skips it.
  peer.IdxToStart() = 1;
  ZAXCheckRule*& slot = (*report.GetRuleList())[1];
  delete slot;
  slot = nullptr;
  EXPECT_EQ(report.GetRuleList()->Locate(nullptr), 1);
  EXPECT_EQ(report.GetErrors(1), 2);
  EXPECT_EQ(report.GetRuleCode(1), "");
  peer.IdxToStart() = 6;
  EXPECT_EQ(report.GetErrors(0), 0);
  EXPECT_EQ(report.GetErrors(1), 0);
}

// Catches an out-of-range position that is read (a fatal error) instead of answering "".
TEST_F(RegistrationTest, RegistrationRuleCodeByPosition) {
  EXPECT_EQ(report.GetRuleCode(1), "");  // no list yet
  SetActiveCodes({"c1", "c2"});
  report.AddRuleAndObject(new ProbeRule("c1"), &object);
  report.AddRuleAndObject(new ProbeRule("c2"), &object);
  const struct {
    int position;
    const char* code;
  } cases[] = {{0, ""}, {-1, ""}, {INT_MIN, ""}, {1, "c1"}, {2, "c2"}, {3, ""}, {INT_MAX, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE("position " + std::to_string(c.position));
    EXPECT_EQ(report.GetRuleCode(c.position), c.code);
  }
}

// Catches a current rule or code answered outside a clean call, "DOC_4" answered while a pair is
// being cleaned, or a position out of range read.
TEST_F(RegistrationTest, RegistrationCurrentRuleAndCode) {
  EXPECT_EQ(report.GetCurrentRule(), nullptr);
  report._CurrentIndex = 1;
  EXPECT_EQ(report.GetCurrentRule(), nullptr);  // no list yet
  EXPECT_EQ(report.GetCurrentCode(), "");
  SetActiveCodes({"c1", "c2"});
  report.AddRuleAndObject(new ProbeRule("c1"), &object);
  report.AddRuleAndObject(new ProbeRule("c2"), &object);
  ZAXCheckRule* second = (*report.GetRuleList())[2];
  const struct {
    int index;
    unsigned char documentClean;
    ZAXCheckRule* rule;
    const char* code;
  } cases[] = {
      {0, 0, nullptr, ""},  {0, 1, nullptr, "DOC_4"}, {0, 2, nullptr, ""},
      {2, 0, second, "c2"}, {2, 1, second, "c2"},     {3, 0, nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index) + ", document " + std::to_string(c.documentClean));
    report._CurrentIndex = c.index;
    report._DocumentCleanCall = c.documentClean;
    EXPECT_EQ(report.GetCurrentRule(), c.rule);
    EXPECT_EQ(report.GetCurrentCode(), c.code);
  }
  report._CurrentIndex = 0;
  report._DocumentCleanCall = 0;
}

}  // namespace
