// The library's boundary with the cleaners and rules of other modules (see ZAXCleanBoundary.h).
#include "ZAXCleanBoundary.h"

#include <exception>

#include "CheckRepTrace.h"
#include "ZAXCheckRule.h"
#include "ZAXICleanObject.h"

namespace {

// What a caught exception says of itself, for the warning.
const char* Reason(const std::exception_ptr& caught) noexcept {
  try {
    std::rethrow_exception(caught);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "an exception of unknown type";
  }
}

}  // namespace

bool zax_cln_internal::CallCleanAtBoundary(ZAXICleanObject* cleaner, ZAXCheckReport* report,
                                           const char* code) noexcept {
  try {
    (void)cleaner->Clean(report);  // the cleaner reports through _BaseCleanCall, not its result
    return true;
  } catch (...) {
    ZAX_CHKREP_TRACE(Warning, "LaunchClean - Clean threw on code <%s> (%s): the call counts as not confirmed",
                     code, Reason(std::current_exception()));
    return false;
  }
}

int zax_cln_internal::RuleDomainAtBoundary(ZAXCheckRule* rule) noexcept {
  try {
    return rule->GetRuleDomain();
  } catch (...) {
    ZAX_CHKREP_TRACE(Warning,
                     "ZAXCheckReport:AddRuleAndObject - GetRuleDomain threw on code <%s> (%s): rule refused",
                     rule->_RuleCode.ConvertToChar(), Reason(std::current_exception()));
    return 0;
  }
}
