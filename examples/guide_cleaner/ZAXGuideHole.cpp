// The guide's self-cleaning object and its rule.
#include "ZAXGuideHole.h"

#include <utility>

#include "ZAXCheckReport.h"
#include "ZAXCheckRule.h"

namespace {

constexpr const char* kCode = "PDS_2";

// One violation: a hole whose diameter is not positive.
class HoleRule final : public ZAXCheckRule {
 public:
  explicit HoleRule(const ZAXGuideHole& hole) {
    _RuleCode = kCode;
    _Severity = 2;
    _Fixable = 1;
    _ShortMessage = ZAXUnicodeString("Hole without a positive diameter");
    _ErrorMessage = ZAXUnicodeString("Hole '" + hole.GetName() + "' has the diameter " +
                                     std::to_string(hole.GetDiameter()) + ".");
  }
};

}  // namespace

ZAXGuideHole::ZAXGuideHole(std::string name, double diameter) : _name(std::move(name)), _diameter(diameter) {}

// [guide-query-interface]
HRESULT ZAXGuideHole::QueryInterface(const IID& iid, void** object) {
  if (object == nullptr) return E_INVALIDARG;
  if (iid == IID_ZAXICleanObject) {
    AddRef();  // the caller (the clean driver) releases the interface after its call
    *object = static_cast<ZAXICleanObject*>(this);
    return S_OK;
  }
  return ZAXICleanObject::QueryInterface(iid, object);  // IUnknown and ZAXBaseUnknown
}
// [guide-query-interface]

HRESULT ZAXGuideHole::CanClean(const ZAXUnicodeString& code, int& canClean) {
  canClean = code == kCode ? 1 : 0;
  return S_OK;
}

// [guide-clean]
HRESULT ZAXGuideHole::Clean(ZAXCheckReport* report) {
  if (report == nullptr) return E_FAIL;
  if (report->GetCurrentCode() == kCode && _diameter <= 0) {
    const double old = _diameter;
    _diameter = old < 0 ? -old : 1.0;
    report->AddCleanMessage(ZAXUnicodeString("Diameter of '" + _name + "' set to " +
                                             std::to_string(_diameter) + " (was " + std::to_string(old) +
                                             ")."));
  } else {
    report->AddCleanMessage(ZAXUnicodeString("Nothing left to repair."));
  }
  report->ConfirmCleanCall();  // always: an unconfirmed call stops the whole clean run
  return S_OK;
}
// [guide-clean]

int ZAXGuideCheckHoles(ZAXCheckReport* report, const std::vector<ZAXGuideHole*>& holes) {
  if (report == nullptr || report->IsActive(ZAXUnicodeString(kCode)) == 0) return 0;
  int handed = 0;
  for (ZAXGuideHole* hole : holes) {
    if (hole == nullptr || hole->GetDiameter() > 0) continue;
    report->AddRuleAndObject(new HoleRule(*hole), hole);  // the report keeps a reference on the hole
    ++handed;
  }
  return handed;
}
