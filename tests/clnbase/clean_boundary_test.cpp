// The boundary with other modules' code: a cleaner whose Clean throws, a document cleaner that
// throws, and a rule whose GetRuleDomain throws. The exception must stop inside the library, leave
// the report as an unconfirmed call (or a refused rule) would, and name the code on the trace.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CatalogueTestPeer.h"
#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportTestPeer.h"
#include "ZAXCheckRule.h"
#include "ZAXCleanTestSupport.h"
#include "ZAXClnBaseTesting.h"
#include "ZAXListPtrZAXBaseUnknown.h"
#include "ZAXMsgCatalog.h"
#include "ZAXTestSupport.h"

using zax_clean_test::CleanableComponent;
using zax_clean_test::FakeCleaner;
using zax_clean_test::MakeRule;

namespace {

// The entries of an integer list as digits, one after the other.
std::string Digits(const ZAXRawCollint& list) {
  std::string text;
  for (int k = 1; k <= list.Size(); ++k) text += std::to_string(list[k]);
  return text;
}

// Everything a clean run leaves in the report and the module's lists, one item per line.
std::string State(ZAXCheckReport& r) {
  ZAXCheckReportTestPeer peer(r);
  std::string text =
      "idx=" + std::to_string(peer.IdxToStart()) + " current=" + std::to_string(r._CurrentIndex) +
      " corrected=" + std::to_string(r.GetCorrectedErrors()) +
      " doc=" + std::to_string(r._DocumentCleanCall) + " base=" + std::to_string(r._BaseCleanCall);
  text += "\ntext: " +
          (peer.MessageList() != nullptr ? zax_test::Join(*peer.MessageList(), "|") : std::string("(none)"));
  text += "\nhtml: " + zax_test::Join(ZAXClnBaseTesting::ReadAccumulators().htmlRows, "|");
  text += "\ncodes: " + zax_test::Join(ZAXClnBaseTesting::ReadAccumulators().ruleCodes, "|");
  text += "\nfixable: " + Digits(ZAXClnBaseTesting::ReadAccumulators().fixable);
  text += "\ncorrected: " + Digits(ZAXClnBaseTesting::ReadAccumulators().corrected);
  text += "\nmessages: " + zax_test::Join(r.GetAllCleanMessage(0), "|") + "\n";
  return text;
}

// One clean run of three fixable pairs (codes OBM_0, MEA_0, SPM_0 of the catalogue, registered in this
// order and cleaned MEA_0 first, by level) and a document
// that answers the clean interface; `second` scripts the cleaner of the second pair, `document` the
// document's cleaner. Owns every fake and checks at the end that each reference taken was released.
class CleanRun {
 public:
  CleanRun() {
    zax_test::WriteFile(_catalogs.File("ZAXCheckReport.msgcat"), "Rule.Hash = \"Rule #\";\n");
    ZAXMsgCatalog::SetSearchPath(_catalogs.Path().c_str());
    report = std::make_unique<ZAXCheckReport>(nullptr, 1, 0);
    ZAXListValZAXUnicodeString codes;
    for (const char* code : {"OBM_0", "MEA_0", "SPM_0"}) codes.Append(code);
    report->SetActiveErrorsList(codes);
    for (const char* code : {"OBM_0", "MEA_0", "SPM_0"}) {
      cleaners.push_back(new FakeCleaner());
      components.push_back(new CleanableComponent(cleaners.back(), nullptr, code));
      report->AddRuleAndObject(MakeRule(code, 1, true), components.back());
    }
    document = new FakeCleaner();
    documentComponent = new CleanableComponent(document, nullptr, "document");
    report->SetDocument(documentComponent);
  }
  CleanRun(const CleanRun&) = delete;
  CleanRun& operator=(const CleanRun&) = delete;
  ~CleanRun() {
    report.reset();
    components.push_back(documentComponent);
    cleaners.push_back(document);
    for (CleanableComponent* component : components) {
      EXPECT_EQ(component->addRefCalls, component->releaseCalls);
      component->Release();
    }
    for (FakeCleaner* cleaner : cleaners) {
      EXPECT_EQ(cleaner->addRefCalls, cleaner->releaseCalls);  // every query released, thrown or not
      cleaner->Release();
    }
    ZAXMsgCatalog::SetSearchPath(nullptr);
  }

  std::unique_ptr<ZAXCheckReport> report;
  std::vector<FakeCleaner*> cleaners;
  std::vector<CleanableComponent*> components;
  FakeCleaner* document = nullptr;
  CleanableComponent* documentComponent = nullptr;

 private:
  zax_test::TempDir _catalogs;
};

// A rule whose domain query throws.
class ThrowingDomainRule : public ZAXCheckRule {
 public:
  explicit ThrowingDomainRule(bool* deleted) : _deleted(deleted) {
    _RuleCode = "OBM_0";
    _Severity = 1;
    _Fixable = 1;
  }
  ~ThrowingDomainRule() override { *_deleted = true; }
  int GetRuleDomain() override { throw std::logic_error("no domain table"); }

 private:
  bool* _deleted;
};

}  // namespace

// Catches an exception of a cleaner escaping LaunchClean, or a run that records a throwing call as
// confirmed (even when the cleaner confirmed before throwing) instead of stopping as for an unconfirmed
// call: the report's state must be exactly that of a cleaner that did not confirm.
TEST(CleanBoundary, ThrowingCleanerLeavesTheStateOfAnUnconfirmedCall) {
  struct Case {
    const char* name;
    std::function<void(ZAXCheckReport*)> onClean;
    const char* reason;
  };
  const Case cases[] = {
      {"a standard exception after confirming",
       [](ZAXCheckReport* r) {
         r->ConfirmCleanCall();
         r->AddCleanMessage("half done");
         throw std::runtime_error("disk gone");
       },
       "disk gone"},
      {"an exception of another type",
       [](ZAXCheckReport* r) {
         r->AddCleanMessage("half done");
         throw 42;
       },
       "an exception of unknown type"},
  };
  std::string unconfirmed;
  {
    CleanRun run;
    run.cleaners[1]->confirm = false;
    run.cleaners[1]->onClean = [](ZAXCheckReport* r) { r->AddCleanMessage("half done"); };
    run.report->LaunchClean();
    unconfirmed = State(*run.report);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CleanRun run;
    run.cleaners[1]->onClean = c.onClean;
    zax_test::TraceCapture trace(CheckRepTrace);
    EXPECT_NO_THROW(run.report->LaunchClean());
    EXPECT_EQ(State(*run.report), unconfirmed);
    EXPECT_TRUE(trace.Contains(std::string("*** LaunchClean - Clean threw on code <MEA_0> (") + c.reason +
                               "): the call counts as not confirmed"))
        << trace.Text();
    EXPECT_TRUE(trace.Contains(
        "<** LaunchClean - Force exit due to _BaseCleanCall=FALSE when processing RuleList[1] MEA_0"))
        << trace.Text();
    EXPECT_EQ(trace.Lines().back(), "<-- ZAXCheckReport:LaunchClean");
    EXPECT_EQ(run.cleaners[2]->calls.size(), 0u);
    EXPECT_EQ(run.document->calls.size(), 0u);

    // The run goes on as after an unconfirmed call: the next one starts again from the same position.
    run.cleaners[1]->onClean = nullptr;
    run.report->LaunchClean();
    ZAXCheckReportTestPeer peer(*run.report);
    EXPECT_EQ(peer.IdxToStart(), 4);
    EXPECT_EQ(run.report->_CurrentIndex, 0);
    EXPECT_EQ(run.document->calls.size(), 1u);
  }
}

// Catches a document cleaner whose exception escapes, or leaves _DocumentCleanCall set or the run
// unfinished.
TEST(CleanBoundary, ThrowingDocumentCleanerEndsTheRunNormally) {
  CleanRun run;
  run.document->onClean = [](ZAXCheckReport* /*report*/) { throw std::runtime_error("document locked"); };
  zax_test::TraceCapture trace(CheckRepTrace);
  EXPECT_NO_THROW(run.report->LaunchClean());
  ASSERT_EQ(run.document->calls.size(), 1u);
  ZAXCheckReportTestPeer peer(*run.report);
  EXPECT_EQ(peer.IdxToStart(), 4);
  EXPECT_EQ(run.report->GetCorrectedErrors(), 3);
  EXPECT_EQ(run.report->_DocumentCleanCall, 0);
  EXPECT_EQ(Digits(ZAXClnBaseTesting::ReadAccumulators().corrected), "111");
  EXPECT_TRUE(trace.Contains(
      "*** LaunchClean - Clean threw on code <DOC_4> (document locked): the call counts as not confirmed"));
  EXPECT_EQ(trace.Lines().back(), "<-- ZAXCheckReport:LaunchClean");
}

// Catches a rule whose GetRuleDomain throws escaping AddRuleAndObject, being kept, leaking, or taking a
// reference on the object.
TEST(CleanBoundary, ThrowingRuleDomainRefusesTheRule) {
  ZAXCheckReport report(nullptr, 1, 0);
  ZAXListValZAXUnicodeString codes;
  codes.Append("OBM_0");
  report.SetActiveErrorsList(codes);
  bool deleted = false;
  auto* object = new zax_test::CountingComponent();
  zax_test::TraceCapture trace(CheckRepTrace);
  EXPECT_NO_THROW(report.AddRuleAndObject(new ThrowingDomainRule(&deleted), object));
  EXPECT_TRUE(deleted);
  EXPECT_EQ(report.GetNbRules(), 0);
  EXPECT_EQ(object->addRefCalls, 0);
  EXPECT_TRUE(
      trace.Contains("*** ZAXCheckReport:AddRuleAndObject - GetRuleDomain threw on code <OBM_0> (no domain "
                     "table): rule refused"))
      << trace.Text();
  // A well-behaved rule is still accepted afterwards.
  report.AddRuleAndObject(MakeRule("OBM_0", 1, true), object);
  EXPECT_EQ(report.GetNbRules(), 1);
  object->Release();
}
