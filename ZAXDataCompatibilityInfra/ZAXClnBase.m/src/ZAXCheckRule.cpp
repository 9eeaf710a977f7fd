// The base check rule: plain members that derived rules fill, and neutral virtual operations.
#include "ZAXCheckRule.h"

#include <utility>

ZAXCheckRule::ZAXCheckRule() : _CodeLevel(0), _Fixable(0), _Severity(0) {}

ZAXCheckRule::ZAXCheckRule(const ZAXCheckRule& other) = default;

ZAXCheckRule& ZAXCheckRule::operator=(const ZAXCheckRule& other) = default;

ZAXCheckRule::~ZAXCheckRule() = default;

HRESULT ZAXCheckRule::CheckObject(ZAXBaseUnknown* /*object*/, ZAXBaseUnknown* /*context*/) { return S_OK; }

int ZAXCheckRule::GetRuleDomain() { return 1; }

ZAXUnicodeString ZAXCheckRule::GetRuleCode() { return _RuleCode; }

ZAXUnicodeString ZAXCheckRule::GetErrorMessage() { return _ErrorMessage; }

ZAXUnicodeString ZAXCheckRule::GetShortMessage() { return _ShortMessage; }

int ZAXCheckRule::GetCodeLevel() { return _CodeLevel; }

short ZAXCheckRule::GetSeverity() { return _Severity; }

unsigned char ZAXCheckRule::IsFixable() { return _Fixable; }

void ZAXCheckRule::SetErrorMessage(ZAXUnicodeString message) { _ErrorMessage = std::move(message); }
