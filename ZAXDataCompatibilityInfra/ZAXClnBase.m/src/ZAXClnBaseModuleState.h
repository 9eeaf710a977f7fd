// Module-wide state shared by every check report of the process (defined in ZAXClnBaseModuleState.cpp).
// Unlocked: one report at a time, on the caller's thread.
#pragma once

#include "ZAXListValZAXUnicodeString.h"
#include "ZAXRawCollint.h"
#include "ZAXUnicodeString.h"

class ZAXDocument;

namespace zax_cln_internal {

// Document guard: code of the rule whose check is running ("NoCode" before the first active rule,
// "AlreadyDirty" once the document was found modified before any rule).
extern ZAXUnicodeString _CodeUnderCheck;
// 1 when the guard is on (set by a report's construction under the tested-rule environment).
extern int _TestedRuleMode;
// Batch-tool mode as told to the report; non-zero suspends the guard.
extern short _ReportRUXMode;
// Document watched by the guard; the report holds one reference on it.
extern ZAXDocument* _CheckedDocument;

// HTML twin of a report's clean lines: entry i is the HTML row of pair i and its clean messages.
extern ZAXListValZAXUnicodeString _HtmMessageList;

// Statistics accumulators: one entry per listed error, filled by the check writers and the clean
// driver, read and (after success) emptied by the synthetic report.
extern ZAXListValZAXUnicodeString _RuleCodeList;
extern ZAXRawCollint _FixableList;
extern ZAXRawCollint _PrioritiesList;
extern ZAXRawCollint _CorrectedList;

// Documentation links: the address of the code "Basic" and the page of all other codes.
extern ZAXUnicodeString _BasicDocPath;
extern ZAXUnicodeString _DocPath;

// Document-level codes.
extern const ZAXUnicodeString kDocCode3;  // "DOC_3"
extern const ZAXUnicodeString kDocCode4;  // "DOC_4"
extern const ZAXUnicodeString kDocCode5;  // "DOC_5"

// Sentinels of the guard.
inline constexpr const char* kNoCode = "NoCode";
inline constexpr const char* kAlreadyDirty = "AlreadyDirty";

}  // namespace zax_cln_internal
