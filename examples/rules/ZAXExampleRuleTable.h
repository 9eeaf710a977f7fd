// Internal: the table of the module's rules, shared by the check engine and the cleaners.
#pragma once

#include <string>

#include "ZAXCheckRule.h"
#include "ZAXExampleRules.h"

class ZAXSampleDocument;
class ZAXSampleObject;

namespace zax_example_internal {

struct RuleSpec {
  ZAXExampleRuleDescription description;
  // True when `object` (null for a document-level rule) violates the rule; fills both messages.
  bool (*diagnose)(const ZAXSampleDocument& document, const ZAXSampleObject* object,
                   std::string& shortMessage, std::string& message);
  // Repairs the violation (null for a rule that cannot be repaired); answers false when there was
  // nothing left to repair. `message` receives the clean message.
  bool (*repair)(ZAXSampleDocument& document, ZAXSampleObject* object, std::string& message);
  // What `diagnose` and `repair` read of an object besides the object itself
  // (ZAXSampleObject::kPrefetch...): the lists and index nodes the check's walk and the cleaner
  // start loading ahead.
  unsigned reads;
  unsigned repairReads;
  // Starts loading what the repair of `object`, a few pairs ahead, looks up by name, from the object
  // alone (its lists and nodes are not in yet); null when the repair looks up no name. A hint: it
  // changes nothing.
  void (*prefetchRepair)(const ZAXSampleDocument& document, const ZAXSampleObject& object) = nullptr;
};

// The rule whose code is `code`, or null.
const RuleSpec* FindRule(const std::string& code);

// Sets "ObjectCount" of the summary information to the number of objects; answers the clean message.
std::string CleanDocumentLevel(ZAXSampleDocument& document);

// One violation: a check rule carrying its spec and the messages of the faulty object.
// [rule-class]
class ExampleRule final : public ZAXCheckRule {
 public:
  ExampleRule(const RuleSpec& spec, const std::string& shortMessage, const std::string& message);
  // S_FALSE when `object` (an object of `context`, or the document `context` for a document-level
  // rule) violates the rule, S_OK when it does not, E_FAIL for arguments of other kinds.
  HRESULT CheckObject(ZAXBaseUnknown* object, ZAXBaseUnknown* context) override;
  const RuleSpec& Spec() const { return _spec; }

 private:
  const RuleSpec& _spec;
};
// [rule-class]

}  // namespace zax_example_internal
