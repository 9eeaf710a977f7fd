// Fuzz target: the check report as a whole. The bytes are a program of report operations on one or
// two reports and four shared objects: registrations of rules of any code, severity, fixable flag
// and domain, active codes, authorised severities, repair-only settings, every writer in every format
// and mode, LaunchClean with cleaners that confirm or not, add messages, register more pairs or
// query the report, flushes, copies, assignments and destruction.
//
// After every step each live report must keep its rule and object lists equally long, count its
// pairs and errors within bounds and answer "" outside its positions; a cleaner must see the pair
// being cleaned. At the end every rule must have been deleted exactly once and every object released
// as often as it was referenced.
#pragma once

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckRule.h"
#include "ZAXDocument.h"
#include "ZAXFuzzSupport.h"
#include "ZAXICleanObject.h"
#include "ZAXListPtrZAXBaseUnknown.h"
#include "ZAXListPtrZAXCheckRule.h"

namespace zax_fuzz {

namespace report_ops_detail {

// Process-wide bookkeeping of one input: the rules alive, and the first broken invariant.
struct Ledger {
  std::set<int> liveRules;
  int rulesMade = 0;
  int rulesDeletedTwice = 0;
  std::string failure;
  ByteReader* input = nullptr;  // the program, read by the cleaners too
  int pairsAddedByCleaners = 0;
  void Fail(const std::string& text) {
    if (failure.empty()) failure = text;
  }
};

inline Ledger& TheLedger() {
  static Ledger ledger;
  return ledger;
}

// A rule that notes its birth and its deletion, with a domain of the program's choice.
class FuzzRule : public ZAXCheckRule {
 public:
  explicit FuzzRule(int domain) : _id(++TheLedger().rulesMade), _domain(domain) {
    TheLedger().liveRules.insert(_id);
  }
  ~FuzzRule() override {
    if (TheLedger().liveRules.erase(_id) == 0) ++TheLedger().rulesDeletedTwice;
  }
  int GetRuleDomain() override { return _domain; }

 private:
  int _id;
  int _domain;
};

inline const char* const kCodes[] = {"DOC_3", "DOC_4", "DOC_5", "CST_4", "DCR_1", "DCR_2", "DCH_0",
                                     "MGN_6", "HLV_0", "DWP_0", "DRW_1", "",      "ZZZ_9", "%s%n<&>"};
constexpr unsigned kCodeCount = sizeof kCodes / sizeof kCodes[0];

inline const char* const kTexts[] = {"fixed", "", "<b>&amp;</b>", "%s %d %n", "line\nbreak", "$|+#"};
constexpr unsigned kTextCount = sizeof kTexts / sizeof kTexts[0];

inline short PickSeverity(ByteReader& in) {
  const uint8_t kind = in.Byte();
  if (kind < 200) return static_cast<short>(kind % 6) - 1;  // mostly -1..4
  return in.Short();
}

inline FuzzRule* MakeRule(ByteReader& in) {
  const uint8_t domainByte = in.Byte();
  FuzzRule* rule = new FuzzRule(domainByte < 128 ? domainByte % 8 : static_cast<int>(domainByte) * 1031);
  rule->_RuleCode = kCodes[in.Below(kCodeCount)];
  rule->_Severity = PickSeverity(in);
  rule->_Fixable = static_cast<unsigned char>(in.Below(3));  // 2 is a "true" that is not 1
  rule->_ErrorMessage = kTexts[in.Below(kTextCount)];
  rule->_ShortMessage = kTexts[in.Below(kTextCount)];
  rule->_CodeLevel = static_cast<int>(in.Below(5));
  return rule;
}

void CheckReport(ZAXCheckReport& report, const char* when);

// A shared object of the document. It answers the clean interface when the program says so; its
// clean calls do what the program says, and check what the report shows of the pair being cleaned.
class FuzzObject : public ZAXICleanObject {
 public:
  unsigned long AddRef() override {
    ++addRefs;
    return ZAXBaseUnknown::AddRef();
  }
  unsigned long Release() override {
    ++releases;
    return ZAXBaseUnknown::Release();
  }
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object != nullptr && iid == IID_ZAXICleanObject && cleanable) {
      AddRef();
      *object = static_cast<ZAXICleanObject*>(this);
      return S_OK;
    }
    return ZAXBaseUnknown::QueryInterface(iid, object);
  }
  const char* IsA() const override { return "FuzzObject"; }
  HRESULT CanClean(const ZAXUnicodeString&, int& canClean) override {
    canClean = 1;
    return S_OK;
  }
  HRESULT Clean(ZAXCheckReport* report) override;

  bool cleanable = true;
  int addRefs = 0;
  int releases = 0;
  FuzzObject* others = nullptr;  // the object array, for cleaners that register more pairs
  ZAXDocument* document = nullptr;
};

inline HRESULT FuzzObject::Clean(ZAXCheckReport* report) {
  Ledger& ledger = TheLedger();
  ByteReader& in = *ledger.input;
  const int index = report->GetCurrentIndex();
  ZAXListPtrZAXCheckRule* rules = report->GetRuleList();
  if (index > 0) {
    if (rules == nullptr || index > rules->Size()) {
      ledger.Fail(
          Failure("clean call at position %d of %d rules", index, rules == nullptr ? 0 : rules->Size()));
    } else if (report->GetCurrentRule() != (*rules)[index]) {
      ledger.Fail(Failure("GetCurrentRule is not the rule at position %d", index));
    }
  } else if (report->GetCurrentRule() != nullptr || report->GetCurrentCode() != "DOC_4") {
    ledger.Fail("the document's clean call does not show the document pair");
  }
  const uint8_t script = in.Byte();
  if ((script & 2u) != 0) report->AddCleanMessage(kTexts[in.Below(kTextCount)]);
  if ((script & 4u) != 0 && ledger.pairsAddedByCleaners < 64) {
    ++ledger.pairsAddedByCleaners;
    report->AddRuleAndObject(MakeRule(in), &others[in.Below(4)]);
  }
  if ((script & 8u) != 0 && document != nullptr) document->SetDirty(1);
  if ((script & 16u) != 0) {
    delete report->GetRuleListOnObject(this, static_cast<unsigned char>(in.Below(2)));
    delete report->GetRuleCodeOnObject(this, static_cast<unsigned char>(in.Below(2)));
  }
  if ((script & 1u) == 0) report->ConfirmCleanCall();  // mostly confirmed: bit 0 set refuses
  CheckReport(*report, "during a clean call");
  return S_OK;
}

inline void CheckReport(ZAXCheckReport& report, const char* when) {
  Ledger& ledger = TheLedger();
  ZAXListPtrZAXCheckRule* rules = report.GetRuleList();
  ZAXListPtrZAXBaseUnknown* objects = report.GetObjectList();
  const int ruleCount = rules == nullptr ? 0 : rules->Size();
  const int objectCount = objects == nullptr ? 0 : objects->Size();
  if ((rules == nullptr) != (objects == nullptr) || ruleCount != objectCount) {
    ledger.Fail(Failure("%s: %d rules for %d objects", when, ruleCount, objectCount));
    return;
  }
  if (report.GetNbRules() != ruleCount) {
    ledger.Fail(Failure("%s: GetNbRules %d for %d pairs", when, report.GetNbRules(), ruleCount));
  }
  const int errors = report.GetErrors(0);
  const int fixable = report.GetErrors(1);
  if (errors < 0 || errors > ruleCount || fixable < 0 || fixable > errors) {
    ledger.Fail(Failure("%s: GetErrors %d and %d for %d pairs", when, errors, fixable, ruleCount));
  }
  if (report.GetRuleCode(0) != "" || report.GetRuleCode(ruleCount + 1) != "" ||
      report.GetRuleCode(-5) != "") {
    ledger.Fail(Failure("%s: GetRuleCode answers outside the positions", when));
  }
  int* severities = report.GetSeveritiesTab();
  if (severities != nullptr) {
    for (int s = 0; s < 4; ++s) {
      if (severities[s] < 0) ledger.Fail(Failure("%s: severity count %d is %d", when, s, severities[s]));
    }
  }
}

inline void CodesFrom(ByteReader& in, ZAXListValZAXUnicodeString& codes) {
  for (unsigned n = in.Below(8); n > 0; --n) codes.Append(kCodes[in.Below(kCodeCount)]);
}

}  // namespace report_ops_detail

inline std::string RunReportOps(const uint8_t* data, size_t size) {
  using namespace report_ops_detail;
  ByteReader in(data, size);
  Ledger& ledger = TheLedger();
  ledger = Ledger();
  ledger.input = &in;
  const std::string folder = ScratchDir();
  if (folder.empty()) return std::string();
  const std::string reportFile = folder + "/ops_report.txt";
  const std::string adminFile = folder + "/ops_admin.txt";
  std::remove(reportFile.c_str());
  unsetenv("CHECKREP_ERROR_LIST");
  SetTraceFormatting(CheckRepTrace, (in.Byte() & 1u) != 0);

  FuzzObject objects[4];
  ZAXDocument* document = new ZAXDocument();
  for (FuzzObject& object : objects) {
    object.others = objects;
    object.document = document;
    object.cleanable = in.Byte() % 4 != 0;
  }

  const auto makeReport = [&](ByteReader& bytes) {
    const uint8_t shape = bytes.Byte();
    return new ZAXCheckReport((shape & 1u) != 0 ? reportFile.c_str() : nullptr, (shape >> 1) & 1u,
                              static_cast<short>((shape >> 2) % 5));
  };
  ZAXCheckReport* reports[2] = {makeReport(in), nullptr};
  int writes = 0;
  for (int step = 0; step < 200 && !in.Empty() && ledger.failure.empty(); ++step) {
    const uint8_t op = in.Byte();
    ZAXCheckReport* report = reports[(op & 0x80u) != 0 && reports[1] != nullptr ? 1 : 0];
    switch (op % 26) {
      case 0:
      case 1:
      case 2: {  // the usual step of a check: one violation on a shared object
        FuzzRule* rule = MakeRule(in);
        report->AddRuleAndObject(rule, &objects[in.Below(4)]);
        break;
      }
      case 3: {  // a violation without an object: the rule stays the caller's
        FuzzRule* rule = MakeRule(in);
        report->AddRuleAndObject(rule, nullptr);
        delete rule;
        report->AddRuleAndObject(nullptr, &objects[0]);
        break;
      }
      case 4: {
        ZAXListValZAXUnicodeString codes;
        CodesFrom(in, codes);
        report->SetActiveErrorsList(codes);
        break;
      }
      case 5: {
        static const char* const kRepositories[] = {"File", "TARVIN5", "TARVIN", "PLM1",
                                                    "",     " O RVEX", "bogus"};
        ZAXListValZAXUnicodeString filter;
        CodesFrom(in, filter);
        report->BuildListOfErrors(kRepositories[in.Below(7)], in.Flag() ? &filter : nullptr);
        break;
      }
      case 6: {
        ZAXRawCollint severities;
        for (unsigned n = in.Below(5); n > 0; --n) severities.Append(static_cast<int>(in.Below(7)) - 1);
        report->SetAuthorizedSeverities(severities);
        break;
      }
      case 7:
        report->PutCheckCleanIteration(static_cast<int>(in.Below(3)));
        break;
      case 8: {
        static const int kFormats[] = {0, 1, 2, 3, 75186, 7, -1};
        report->SetChkRepReportFormat(kFormats[in.Below(7)]);
        break;
      }
      case 9:
      case 10:
      case 11:
      case 12:
      case 13:
      case 14: {  // the writers, bounded: each full writer appends the whole text report to the file
        if (++writes > 24) break;
        const short mode = static_cast<short>(in.Below(2));
        switch (op % 26) {
          case 9:
            report->WriteAfterCheck(mode);
            break;
          case 10:
            report->NonVerboseWriteAfterCheck(mode);
            break;
          case 11:
            report->WriteAfterClean();
            break;
          case 12:
            report->NonVerboseWriteAfterClean();
            break;
          case 13:
            (void)report->WriteGlobalStatistics(mode);
            break;
          default:
            (void)report->GetGlobalStat();
            break;
        }
        break;
      }
      case 15:
      case 16:
        report->LaunchClean();
        break;
      case 17:
        (void)report->GetReportandFlush(static_cast<int>(in.Below(2)), static_cast<int>(in.Below(2)));
        break;
      case 18: {  // a copy beside the first report, replacing the previous copy
        delete reports[1];
        reports[1] = new ZAXCheckReport(*reports[0]);
        break;
      }
      case 19: {  // assignment between the two reports, either way
        if (reports[1] == nullptr) break;
        if (in.Flag()) {
          *reports[0] = *reports[1];
        } else {
          *reports[1] = *reports[0];
        }
        break;
      }
      case 20: {  // destruction: the copy goes, or the first report gives way to the copy or a new one
        const uint8_t how = in.Byte() % 3;
        if (how == 0 && reports[1] != nullptr) {
          delete reports[1];
          reports[1] = nullptr;
        } else {
          delete reports[0];
          reports[0] = how == 1 && reports[1] != nullptr ? reports[1] : makeReport(in);
          if (reports[0] == reports[1]) reports[1] = nullptr;
        }
        break;
      }
      case 21: {
        (void)report->IsActive(kCodes[in.Below(kCodeCount)]);
        if (in.Flag()) document->SetDirty(static_cast<int>(in.Below(2)));
        ZAXListValZAXUnicodeString modified;
        (void)report->IsObjModifiedInCheckMode(modified);
        break;
      }
      case 22:
        report->SetZAXDoc(in.Flag() ? document : nullptr);
        report->SetDocument(in.Flag() ? &objects[in.Below(4)] : nullptr);
        break;
      case 23: {
        FuzzObject* object = in.Below(5) == 4 ? nullptr : &objects[in.Below(4)];
        const unsigned char fromEnd = static_cast<unsigned char>(in.Below(2));
        delete report->GetRuleListOnObject(object, fromEnd);
        delete report->GetRuleCodeOnObject(object, fromEnd);
        (void)report->GetCurrentRule();
        (void)report->GetCurrentCode();
        break;
      }
      case 24: {
        ZAXUnicodeString quality(in.Flag() ? "K7Native" : kTexts[in.Below(kTextCount)]);
        report->SetSreamQuality(quality);
        report->SetCreationDateAndVersion(kTexts[in.Below(kTextCount)]);
        report->SetDocPath(kTexts[in.Below(kTextCount)], kTexts[in.Below(kTextCount)]);
        if (in.Flag()) report->SetForceRepair();
        report->SetRUXMode(static_cast<short>(in.Below(3)));
        break;
      }
      default: {
        report->AddCleanMessage(kTexts[in.Below(kTextCount)]);
        (void)report->GetAllCleanMessage(static_cast<int>(in.Below(9)));
        if (in.Flag()) {
          (void)WriteBytes(adminFile, in.Bytes(24));
          setenv("CHECKREP_ERROR_LIST", adminFile.c_str(), 1);
        } else {
          unsetenv("CHECKREP_ERROR_LIST");
        }
        break;
      }
    }
    for (ZAXCheckReport* live : reports) {
      if (live != nullptr) CheckReport(*live, "after a step");
    }
  }
  delete reports[1];
  delete reports[0];
  unsetenv("CHECKREP_ERROR_LIST");
  SetTraceFormatting(CheckRepTrace, false);

  std::string failure = ledger.failure;
  if (failure.empty() && (!ledger.liveRules.empty() || ledger.rulesDeletedTwice != 0)) {
    failure = Failure("%zu of %d rules left alive, %d deleted twice", ledger.liveRules.size(),
                      ledger.rulesMade, ledger.rulesDeletedTwice);
  }
  for (int k = 0; k < 4 && failure.empty(); ++k) {
    if (objects[k].addRefs != objects[k].releases || objects[k].GetRefCount() != 1) {
      failure = Failure("object %d: %d references taken, %d released, count %lu", k, objects[k].addRefs,
                        objects[k].releases, objects[k].GetRefCount());
    }
  }
  if (failure.empty() && document->GetRefCount() != 1) {
    failure = Failure("the document keeps %lu references", document->GetRefCount());
  }
  document->Release();
  ledger = Ledger();
  return failure;
}

}  // namespace zax_fuzz
