// The base check rule (defaults, copies) and the typed rule list (delegation to the untyped collection,
// positions from 1, no ownership of the rules).
#include <gtest/gtest.h>

#include <string>

#include "ZAXCheckRule.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXTestSupport.h"

namespace {

// A rule that notes its deletion in a flag owned by the test.
class NotingRule : public ZAXCheckRule {
 public:
  NotingRule(const char* code, bool* deleted = nullptr) : _deleted(deleted) { _RuleCode = code; }
  ~NotingRule() override {
    if (_deleted != nullptr) *_deleted = true;
  }

 private:
  bool* _deleted;
};

// The codes of a list, "-" for a null position, joined by commas.
std::string Codes(const ZAXListPtrZAXCheckRule& list) {
  std::string text;
  for (int i = 1; i <= list.Size(); ++i) {
    if (i > 1) text += ",";
    ZAXCheckRule* rule = list[i];
    text += rule != nullptr ? rule->GetRuleCode().ConvertToChar() : "-";
  }
  return text;
}

int ByCode(ZAXCheckRule* a, ZAXCheckRule* b) {
  return std::string(a->GetRuleCode().ConvertToChar()).compare(b->GetRuleCode().ConvertToChar());
}

// Catches a default that differs from what the reports rely on (a domain other than 1 would make the report
// refuse every plain rule).
TEST(CheckRuleTest, RuleDefaultsAreNeutral) {
  ZAXCheckRule rule;
  zax_test::CountingComponent object;
  EXPECT_EQ(rule.GetRuleCode(), "");
  EXPECT_EQ(rule.GetErrorMessage(), "");
  EXPECT_EQ(rule.GetShortMessage(), "");
  EXPECT_EQ(rule.GetCodeLevel(), 0);
  EXPECT_EQ(rule.IsFixable(), 0);
  EXPECT_EQ(rule.GetSeverity(), 0);
  EXPECT_EQ(rule.GetRuleDomain(), 1);
  EXPECT_EQ(rule.CheckObject(nullptr, nullptr), S_OK);
  EXPECT_EQ(rule.CheckObject(&object, &object), S_OK);
  EXPECT_EQ(object.addRefCalls + object.releaseCalls, 0);
}

// Catches a copy that forgets a member or shares the message with its source.
TEST(CheckRuleTest, RuleCopiesEveryMember) {
  ZAXCheckRule source;
  source._RuleCode = "DOC_3";
  source.SetErrorMessage("full text");
  source._ShortMessage = "short";
  source._CodeLevel = 4;
  source._Fixable = 1;
  source._Severity = 2;
  auto render = [](ZAXCheckRule& r) {
    return std::string(r.GetRuleCode().ConvertToChar()) + "|" + r.GetErrorMessage().ConvertToChar() + "|" +
           r.GetShortMessage().ConvertToChar() + "|" + std::to_string(r.GetCodeLevel()) + "|" +
           std::to_string(r.IsFixable()) + "|" + std::to_string(r.GetSeverity());
  };
  ZAXCheckRule copy(source);
  ZAXCheckRule assigned;
  assigned = source;
  EXPECT_EQ(render(copy), "DOC_3|full text|short|4|1|2");
  EXPECT_EQ(render(assigned), "DOC_3|full text|short|4|1|2");
  copy.SetErrorMessage("changed");
  EXPECT_EQ(copy.GetErrorMessage(), "changed");
  EXPECT_EQ(source.GetErrorMessage(), "full text");
}

// Catches a Locate that is 0-based, ignores its start position, or reports a miss as other than 0.
TEST(CheckRuleTest, RuleListLocatesFromPositionOne) {
  NotingRule a("A"), b("B"), c("C");
  ZAXListPtrZAXCheckRule list;
  list.Append(&a);
  list.Append(&b);
  list.Append(&c);
  list.Append(&b);
  EXPECT_EQ(list.Locate(&b, 1), 2);
  EXPECT_EQ(list.Locate(&b, 3), 4);
  EXPECT_EQ(list.Locate(&a, 2), 0);
  EXPECT_EQ(list.Locate(nullptr, 1), 0);
  NotingRule absent("X");
  EXPECT_EQ(list.Locate(&absent, 1), 0);
  EXPECT_EQ(list.NbOccur(&b), 2);
  EXPECT_EQ(list.NbOccur(&absent), 0);
  EXPECT_EQ(list[1], &a);
}

// Catches a list that deletes its rules when it is emptied or destroyed.
TEST(CheckRuleTest, RuleListNeverOwnsItsRules) {
  bool deleted[3] = {false, false, false};
  NotingRule r0("A", &deleted[0]), r1("B", &deleted[1]), r2("C", &deleted[2]);
  {
    ZAXListPtrZAXCheckRule list;
    list.Append(&r0);
    list.Append(&r1);
    list.Append(&r2);
    ZAXListPtrZAXCheckRule emptied(list);
    emptied.RemoveAll();
    EXPECT_EQ(emptied.Size(), 0);
  }
  EXPECT_FALSE(deleted[0] || deleted[1] || deleted[2]);
}

// Catches a typed operation that loses or reorders pointers on the way to the untyped collection: resize with
// null, writes through operator[], insertion, removals, sorting, copies and comparison.
TEST(CheckRuleTest, RuleListOperationsDelegate) {
  NotingRule a("A"), b("B"), c("C"), d("D");
  ZAXCheckRule* array[] = {&c, &a, &b};
  ZAXListPtrZAXCheckRule list(array, 3);
  EXPECT_EQ(Codes(list), "C,A,B");

  list.Size(5);
  EXPECT_EQ(Codes(list), "C,A,B,-,-");
  list[4] = &d;
  EXPECT_EQ(list.Locate(&d), 4);
  list.InsertAt(1, &d);
  list.Swap(2, 3);
  EXPECT_EQ(Codes(list), "D,A,C,B,D,-");
  EXPECT_EQ(list.RemoveNulls(), 1);
  ZAXListPtrZAXCheckRule removed;
  EXPECT_EQ(list.RemoveDuplicates(&removed), 1);
  EXPECT_EQ(Codes(removed), "D");
  list.QuickSort(ByCode);
  EXPECT_EQ(Codes(list), "A,B,C,D");

  ZAXListPtrZAXCheckRule copy(list);
  EXPECT_EQ(copy == list, 1);
  EXPECT_EQ(copy != list, 0);
  const ZAXListPtrZAXCheckRule& self = copy;
  copy = self;
  EXPECT_EQ(Codes(copy), "A,B,C,D");
  copy.RemoveValue(&b);
  copy.RemovePosition(1);
  EXPECT_EQ(Codes(copy), "C,D");
  EXPECT_EQ(copy == list, 0);
  EXPECT_EQ(copy != list, 1);
  EXPECT_LT(ZAXListPtrZAXCheckRule::Compare(list, copy, ByCode), 0);
  EXPECT_EQ(ZAXListPtrZAXCheckRule::Compare(list, list, ByCode), 0);

  ZAXListPtrZAXCheckRule both;
  both.Append(&a);
  ZAXListPtrZAXCheckRule::Intersection(list, copy, both);
  EXPECT_EQ(Codes(both), "C,D");
  list.Remove(both);
  list.Append(both);
  EXPECT_EQ(Codes(list), "A,B,C,D");
  EXPECT_EQ(list.RemovePosition(2, 2u), 2);
  ZAXCheckRule* out[3] = {nullptr, nullptr, nullptr};
  list.FillArray(out, 3);
  EXPECT_EQ(out[0], &a);
  EXPECT_EQ(out[1], &d);
  EXPECT_EQ(out[2], nullptr);
}

}  // namespace
