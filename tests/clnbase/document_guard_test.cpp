// The document-modification guard: which rule is blamed for a modification, what is printed, the
// "already modified" case, the switches that turn the guard off, and the reference on the document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CatalogueTestPeer.h"
#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportTestPeer.h"
#include "ZAXClnBaseTesting.h"
#include "ZAXDocument.h"
#include "ZAXTestSupport.h"

namespace {

using zax_test::Join;
using zax_test::Strings;

// A document that notes its deletion and counts the times its modified state is cleared.
class FakeDocument : public ZAXDocument {
 public:
  explicit FakeDocument(bool* deleted) : _deleted(deleted) {}
  ~FakeDocument() override { *_deleted = true; }
  void SetDirty(int dirty) override {
    if (dirty == 0) ++clears;
    ZAXDocument::SetDirty(dirty);
  }
  int clears = 0;

 private:
  bool* _deleted;
};

const char kMessage[] = "Document modified during check operation !!! - Rule Code <";

// A check run under the tested-rule environment (set before the report is constructed), with rules
// A, B and C active and a watched document.
class GuardTest : public testing::Test {
 protected:
  GuardTest() : _tested("CheckRepresentationTestedRule", "A"), _out("QRB_UTK_OUT", "/tmp") {
    report = new ZAXCheckReport(nullptr, 1, 0);
    report->SetActiveErrorsList(Strings({"A", "B", "C"}));
    document = new FakeDocument(&deleted);
    report->SetZAXDoc(document);
  }
  ~GuardTest() override {
    delete report;
    if (!deleted) document->Release();
  }

  // Asks IsActive for each code in turn; a code followed by '*' modifies the document in its check.
  // Answers what was printed meanwhile.
  std::string Run(const std::vector<std::string>& steps) {
    testing::internal::CaptureStdout();
    for (const std::string& step : steps) {
      const bool modifies = step.back() == '*';
      const std::string code = modifies ? step.substr(0, step.size() - 1) : step;
      (void)report->IsActive(code.c_str());
      if (modifies) document->SetDirty(1);
    }
    return testing::internal::GetCapturedStdout();
  }

  // The answer of IsObjModifiedInCheckMode and its codes.
  std::string Verdict() {
    ZAXListValZAXUnicodeString codes = Strings({"stale"});
    const int answer = report->IsObjModifiedInCheckMode(codes);
    return std::to_string(answer) + ":" + Join(codes);
  }

  zax_test::ScopedEnv _tested, _out;
  bool deleted = false;
  ZAXCheckReport* report = nullptr;
  FakeDocument* document = nullptr;
};

}  // namespace

// Catches a modification laid to the wrong rule, a message missing or with a line end, or a document
// left modified so that the next offender cannot be seen.
TEST_F(GuardTest, ModificationIsLaidToTheRuleThatRanBefore) {
  EXPECT_EQ(std::string(kMessage) + "B>", Run({"A", "B*", "C"}));
  EXPECT_EQ(0, document->IsDirty());
  EXPECT_EQ(1, document->clears);
  EXPECT_EQ("1:B", Verdict());
  EXPECT_EQ("1:B", Verdict());  // asked again, same answer
}

// Catches a guard that looks at the document outside IsActive.
TEST_F(GuardTest, ModificationByTheLastRuleIsNotSeen) {
  EXPECT_EQ("", Run({"A", "B*"}));
  EXPECT_EQ("0:", Verdict());
}

// Catches an inactive code taking the blame, or the code under check advanced by inactive codes.
TEST_F(GuardTest, InactiveCodesLeaveTheCodeUnderCheck) {
  EXPECT_EQ(std::string(kMessage) + "A>", Run({"A", "X*", "C"}));
  EXPECT_EQ("C", std::string(ZAXClnBaseTesting::Guard().codeUnderCheck.ConvertToChar()));
  EXPECT_EQ("1:A", Verdict());
}

// Catches a rule recorded twice, or printed only once when it modifies the document twice.
TEST_F(GuardTest, RepeatedOffenderIsRecordedOncePrintedEachTime) {
  EXPECT_EQ(std::string(kMessage) + "B>" + kMessage + "C>" + kMessage + "B>", Run({"B*", "C*", "B*", "A"}));
  EXPECT_EQ("1:B,C", Verdict());
}

// Catches a document modified before the first rule being laid to that rule, cleared, or watched on.
TEST_F(GuardTest, AlreadyModifiedDocumentStopsTheGuard) {
  document->SetDirty(1);
  EXPECT_EQ("", Run({"A", "B*", "C", "A"}));
  EXPECT_EQ(1, document->IsDirty());
  EXPECT_EQ(0, document->clears);
  EXPECT_EQ("2:", Verdict());
  EXPECT_EQ("AlreadyDirty", Join(ZAXCheckReportTestPeer(*report).DocModifiedCodes()));
}

// Catches the batch-tool mode not suspending the guard.
TEST_F(GuardTest, BatchToolModeTurnsTheGuardOff) {
  report->SetRUXMode(1);
  EXPECT_EQ("", Run({"A", "B*", "C"}));
  EXPECT_EQ(1, document->IsDirty());
  EXPECT_EQ("0:", Verdict());
}

// Catches SetZAXDoc(null) that keeps its reference or leaves the guard watching.
TEST_F(GuardTest, NullDocumentReleasesAndStopsTheWatch) {
  EXPECT_EQ(2u, document->GetRefCount());
  report->SetZAXDoc(document);  // the same document again: still one reference of the report
  EXPECT_EQ(2u, document->GetRefCount());
  report->SetZAXDoc(nullptr);
  EXPECT_EQ(1u, document->GetRefCount());
  EXPECT_EQ("", Run({"A", "B*", "C"}));
  EXPECT_EQ("0:", Verdict());
}

// Catches a report that keeps the watched document alive after its destruction.
TEST_F(GuardTest, DestructorReleasesTheDocument) {
  document->Release();  // the test's own reference: the report's is the last one
  EXPECT_FALSE(deleted);
  delete report;
  report = nullptr;
  EXPECT_TRUE(deleted);
  EXPECT_EQ(nullptr, ZAXClnBaseTesting::Guard().checkedDocument);
}

// Catches the trace lines of the verdicts.
TEST_F(GuardTest, VerdictTraceLines) {
  zax_test::TraceCapture trace(CheckRepTrace);
  EXPECT_EQ("0:", Verdict());
  (void)Run({"B*", "C*", "A"});
  EXPECT_EQ("1:B,C", Verdict());
  EXPECT_EQ(
      "--> ZAXCheckReport:IsDocModifiedByCheck\n"
      "<-- ZAXCheckReport:IsDocModifiedByCheck - Doc NOT modified while check operation\n"
      "--> ZAXCheckReport:IsDocModifiedByCheck\n"
      "  *** Rule code[1] - <B>\n"
      "  *** Rule code[2] - <C>\n"
      "<** ZAXCheckReport:IsDocModifiedByCheck - Doc modified while check operation\n",
      trace.Text());
  trace.Clear();
  ZAXCheckReportTestPeer(*report).DocModifiedCodes() = Strings({"AlreadyDirty"});
  EXPECT_EQ("2:", Verdict());
  EXPECT_EQ(
      "--> ZAXCheckReport:IsDocModifiedByCheck\n"
      "<-- ZAXCheckReport:IsDocModifiedByCheck - Check operation carried out on already modified objects!!\n",
      trace.Text());
}

// Catches a guard that runs without the tested-rule environment ("QRB_UTK_OUT" unset).
TEST(GuardOff, WithoutTheTestedRuleEnvironment) {
  zax_test::ScopedEnv tested("CheckRepresentationTestedRule", "A");
  zax_test::ScopedEnv out("QRB_UTK_OUT", nullptr);
  bool deleted = false;
  auto* document = new FakeDocument(&deleted);
  {
    ZAXCheckReport report(nullptr, 1, 0);
    report.SetActiveErrorsList(Strings({"A", "B"}));
    report.SetZAXDoc(document);
    testing::internal::CaptureStdout();
    (void)report.IsActive("A");
    document->SetDirty(1);
    (void)report.IsActive("B");
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    ZAXListValZAXUnicodeString codes;
    EXPECT_EQ(0, report.IsObjModifiedInCheckMode(codes));
    EXPECT_EQ("NoCode", std::string(ZAXClnBaseTesting::Guard().codeUnderCheck.ConvertToChar()));
  }
  EXPECT_FALSE(deleted);
  document->Release();
  EXPECT_TRUE(deleted);
}
