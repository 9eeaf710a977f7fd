// Fakes for the tests of the clean driver and the clean reports: a cleaner whose behaviour each
// test scripts (confirming or not, calling back into the report), a component that hands out that
// cleaner when queried for the clean interface, and a rule factory.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ZAXCheckReport.h"
#include "ZAXCheckRule.h"
#include "ZAXICleanObject.h"
#include "ZAXTestSupport.h"

namespace zax_clean_test {

// What a cleaner saw of the report during one Clean call.
struct CleanCallRecord {
  int currentIndex;
  int documentCleanCall;
  int baseCleanCallAtStart;
  std::string currentCode;
};

// A clean interface implementation. Counts its references and its calls, records what it saw, and
// runs `onClean` (may be empty) before confirming when `confirm` is true.
class FakeCleaner : public ZAXICleanObject {
 public:
  explicit FakeCleaner(bool* deleted = nullptr) : _deleted(deleted) {}
  ~FakeCleaner() override {
    if (_deleted != nullptr) *_deleted = true;
  }
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object != nullptr && iid == IID_ZAXICleanObject) {
      AddRef();
      *object = static_cast<ZAXICleanObject*>(this);
      return S_OK;
    }
    return ZAXBaseUnknown::QueryInterface(iid, object);
  }
  unsigned long AddRef() override {
    ++addRefCalls;
    return ZAXBaseUnknown::AddRef();
  }
  unsigned long Release() override {
    ++releaseCalls;
    return ZAXBaseUnknown::Release();
  }
  const char* IsA() const override { return "FakeCleaner"; }
  HRESULT CanClean(const ZAXUnicodeString& /*code*/, int& canClean) override {
    canClean = 1;
    return S_OK;
  }
  HRESULT Clean(ZAXCheckReport* report) override {
    calls.push_back(CleanCallRecord{report->GetCurrentIndex(), report->IsDocumentCleanCall(),
                                    report->_BaseCleanCall, report->GetCurrentCode().ConvertToChar()});
    if (onClean) onClean(report);
    if (confirm) report->ConfirmCleanCall();
    return S_OK;
  }

  bool confirm = true;
  std::function<void(ZAXCheckReport*)> onClean;
  std::vector<CleanCallRecord> calls;
  int addRefCalls = 0;
  int releaseCalls = 0;

 private:
  bool* _deleted;
};

// A counting component that answers the clean interface with `cleaner` (a tear-off that it does
// not own; may be null: no clean interface).
class CleanableComponent : public zax_test::CountingComponent {
 public:
  explicit CleanableComponent(FakeCleaner* cleaner, bool* deleted = nullptr, const char* name = "Cleanable")
      : CountingComponent(deleted, name), _cleaner(cleaner) {}
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (_cleaner != nullptr && iid == IID_ZAXICleanObject) return _cleaner->QueryInterface(iid, object);
    return CountingComponent::QueryInterface(iid, object);
  }

 private:
  FakeCleaner* _cleaner;
};

// A new rule (the caller hands it to a report, which then owns it).
inline ZAXCheckRule* MakeRule(const char* code, short severity, bool fixable) {
  ZAXCheckRule* rule = new ZAXCheckRule();
  rule->_RuleCode = code;
  rule->_Severity = severity;
  rule->_Fixable = fixable ? 1 : 0;
  return rule;
}

}  // namespace zax_clean_test
