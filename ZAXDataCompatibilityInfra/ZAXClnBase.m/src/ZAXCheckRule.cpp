// The base check rule: plain members that derived rules fill, and neutral virtual operations.
#include "ZAXCheckRule.h"

#include <utility>

// A rule starts as not fixable, with code level and severity 0, until a derived rule fills the
// members in.
ZAXCheckRule::ZAXCheckRule() noexcept : _CodeLevel(0), _Fixable(0), _Severity(0) {}

ZAXCheckRule::ZAXCheckRule(const ZAXCheckRule& other) noexcept = default;

ZAXCheckRule& ZAXCheckRule::operator=(const ZAXCheckRule& other) noexcept = default;

ZAXCheckRule::~ZAXCheckRule() = default;

// Neither argument is looked at, so null is accepted here and the base rule reports success for
// any object.
HRESULT ZAXCheckRule::CheckObject(ZAXBaseUnknown* /*object*/, ZAXBaseUnknown* /*context*/) { return S_OK; }

// Must stay non-zero: RuleDomainAtBoundary answers 0 to have a rule refused.
int ZAXCheckRule::GetRuleDomain() { return 1; }

ZAXUnicodeString ZAXCheckRule::GetRuleCode() noexcept { return _RuleCode; }

ZAXUnicodeString ZAXCheckRule::GetErrorMessage() noexcept { return _ErrorMessage; }

ZAXUnicodeString ZAXCheckRule::GetShortMessage() noexcept { return _ShortMessage; }

int ZAXCheckRule::GetCodeLevel() noexcept { return _CodeLevel; }

short ZAXCheckRule::GetSeverity() noexcept { return _Severity; }

// Handed on as stored; CountsAsFixable treats any non-zero value as fixable.
unsigned char ZAXCheckRule::IsFixable() noexcept { return _Fixable; }

void ZAXCheckRule::SetErrorMessage(ZAXUnicodeString message) noexcept { _ErrorMessage = std::move(message); }
