// The example rule module: six check rules on the objects of sample documents, and the cleaners that
// repair them.
//
// | code   | severity | cleaning level | fixable | violation                                             |
// |--------|----------|----------------|---------|-------------------------------------------------------|
// | DOC_3  | 2        | 0 (document)   | yes     | the summary information has no title                  |
// | OBM_10 | 1        | 1              | yes     | a link to an object the document does not hold (ghost)|
// | OBM_13 | 1        | 1              | yes     | an object named like an earlier object                |
// | MGN_3  | 1        | 2              | yes     | a name that is empty or holds other than A-Z a-z 0-9 . _ -
// | | KNR_0  | 2        | 2              | no      | a Parameter whose "value" is missing or not a number  |
// | PDS_2  | 2        | 3              | yes     | a Pad or Pocket with a negative "length"              |
//
// Cleaners are extensions of the sample objects and document for ZAXICleanObject: the clean driver
// finds them through QueryInterface. They are registered when the module is loaded (and again,
// harmlessly, by ZAXExampleRegisterCleaners). The document-level cleaning sets the object count of the
// summary information. One report in use at a time, on the caller's thread.
#pragma once

#include "ZAXExampleRulesExport.h"

class ZAXCheckReport;
class ZAXSampleDocument;

// What a rule of the module is; the data are static and owned by the module.
struct ZAXExampleRuleDescription {
  const char* code;
  short severity;
  unsigned char fixable;
  unsigned char documentLevel;  // 1 when the violating object is the document itself
  const char* title;
};

// Number of rules of the module (6).
ZAX_EXAMPLE_RULES_EXPORT int ZAXExampleRuleCount();
// The rule at 1-based `position`, or null outside 1..ZAXExampleRuleCount().
ZAX_EXAMPLE_RULES_EXPORT const ZAXExampleRuleDescription* ZAXExampleRuleAt(int position);

// Runs every rule whose code `report->IsActive` accepts on `document` and hands each violation to
// `report->AddRuleAndObject` (the report owns the rule from then on; it may refuse it). Answers the
// number of violations handed over; 0 when either argument is null.
ZAX_EXAMPLE_RULES_EXPORT int ZAXExampleRunChecks(ZAXCheckReport* report, ZAXSampleDocument* document);

// Registers the module's cleaners on the sample objects and documents. Idempotent.
ZAX_EXAMPLE_RULES_EXPORT void ZAXExampleRegisterCleaners();
