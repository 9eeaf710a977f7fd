// The guide's self-cleaning object: a hole of a part that repairs itself. It is its own
// ZAXICleanObject and answers QueryInterface(IID_ZAXICleanObject) with itself, so a module written from
// the installed headers alone gives the clean driver a cleaner without any extension mechanism.
//
// Components are used on one thread at a time; one report in use at a time, on the caller's thread.
#pragma once

#include <string>
#include <vector>

#include "ZAXICleanObject.h"

class ZAXCheckReport;

// [guide-hole-class]
class ZAXGuideHole final : public ZAXICleanObject {
 public:
  // A new hole with one reference, the creator's.
  ZAXGuideHole(std::string name, double diameter);

  const std::string& GetName() const { return _name; }
  double GetDiameter() const { return _diameter; }

  // Answers the hole itself, with a reference for the caller, for IID_ZAXICleanObject (and for the base
  // interfaces); E_NOINTERFACE and null for any other.
  HRESULT QueryInterface(const IID& iid, void** object) override;
  using ZAXBaseUnknown::QueryInterface;
  const char* IsA() const override { return "ZAXGuideHole"; }

  // Sets `canClean` to 1 for the code of the guide's rule ("PDS_2"), else 0.
  HRESULT CanClean(const ZAXUnicodeString& code, int& canClean) override;
  // Repairs a hole whose diameter is not positive, says so in the clean message and confirms the call.
  HRESULT Clean(ZAXCheckReport* report) override;

 private:
  ~ZAXGuideHole() override = default;

  std::string _name;
  double _diameter;
};
// [guide-hole-class]

// Runs the guide's rule: hands every hole whose diameter is not positive to report->AddRuleAndObject
// as a violation of "PDS_2" (fixable, severity 2), when report->IsActive accepts that code. Answers the
// number handed over; the report owns the rules. The holes stay the caller's.
int ZAXGuideCheckHoles(ZAXCheckReport* report, const std::vector<ZAXGuideHole*>& holes);
