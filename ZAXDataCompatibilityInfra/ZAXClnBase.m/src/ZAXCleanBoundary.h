// The boundary between the library and the code of other modules that it calls back: a cleaner's
// Clean and a rule's GetRuleDomain. An exception thrown there stops at this boundary, becomes a trace
// warning naming the code concerned, and the caller goes on as for an unconfirmed clean call or a
// refused rule. Every exported entry point of the library is noexcept; these two calls are the ones
// that run code of other modules whose exceptions the library promises to absorb.
#pragma once

#include "ZAXUnicodeString.h"

class ZAXCheckReport;
class ZAXCheckRule;
class ZAXICleanObject;

namespace zax_cln_internal {

// Calls `cleaner->Clean(report)`; its result is not looked at. Answers true when the call returned,
// false when it threw: the exception is swallowed and a trace warning names `code`.
// REQUIRES: cleaner and code (NUL-terminated) not null.
[[nodiscard]] bool CallCleanAtBoundary(ZAXICleanObject* cleaner, ZAXCheckReport* report,
                                       const char* code) noexcept;

// The domain that `rule->GetRuleDomain()` answers, or 0 (a domain that registration refuses) when it
// throws: the exception is swallowed and a trace warning names the rule's code. REQUIRES: rule not null.
[[nodiscard]] int RuleDomainAtBoundary(ZAXCheckRule* rule) noexcept;

}  // namespace zax_cln_internal
