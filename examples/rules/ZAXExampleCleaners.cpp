// The cleaners of the example module: ZAXICleanObject extensions of the sample objects and document.
#include <string>
#include <typeinfo>
#include <utility>

#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXExampleRuleTable.h"
#include "ZAXExampleRules.h"
#include "ZAXICleanObject.h"
#include "ZAXListPtrZAXBaseUnknown.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXSampleDocument.h"
#include "ZAXSampleExtensions.h"

namespace zax_example_internal {
namespace {

// Hints for the pairs the report cleans after the current one (it cleans them in order): the memory
// of the object kFar pairs on and the part of its rule past the library's (its RuleSpec, which the report
// does not fetch, but which is read here kNear pairs on), and the lists and index nodes of the one
// kNear pairs on that its rule's repair reads (all of them for a rule of another module), as the rule
// walks do, with what that repair looks up by name (its rule's prefetchRepair). The report fetches the
// first lines of each object and rule ahead. Both classes are final: their type tells them, without
// the walks of IsAKindOf and dynamic_cast.
void PrefetchPairsAhead(ZAXCheckReport& report) {
  constexpr int kNear = 4;
  constexpr int kFar = 8;
  ZAXListPtrZAXBaseUnknown* objects = report.GetObjectList();
  const int current = report.GetCurrentIndex();
  if (objects == nullptr || current == 0) return;
  ZAXListPtrZAXCheckRule* rules = report.GetRuleList();
  if (current + kFar <= objects->Size()) ZAXSampleObject::PrefetchMemory((*objects)[current + kFar]);
  if (rules != nullptr && current + kFar <= rules->Size()) {
    // Any address may be hinted: past the end of a smaller rule of another module nothing is read.
    if (const ZAXCheckRule* rule = (*rules)[current + kFar]; rule != nullptr)
      __builtin_prefetch(reinterpret_cast<const char*>(rule) + sizeof(ZAXCheckRule));
  }
  if (current + kNear > objects->Size()) return;
  const ZAXBaseUnknown* near = (*objects)[current + kNear];
  if (near == nullptr || typeid(*near) != typeid(ZAXSampleObject)) return;
  const auto* object = static_cast<const ZAXSampleObject*>(near);
  const RuleSpec* spec = nullptr;
  if (rules != nullptr && current + kNear <= rules->Size()) {
    if (const ZAXCheckRule* rule = (*rules)[current + kNear];
        rule != nullptr && typeid(*rule) == typeid(ExampleRule))
      spec = &static_cast<const ExampleRule*>(rule)->Spec();
  }
  object->PrefetchLists(spec != nullptr ? spec->repairReads : ZAXSampleObject::kPrefetchAll);
  if (spec != nullptr && spec->prefetchRepair != nullptr && object->GetDocument() != nullptr)
    spec->prefetchRepair(*object->GetDocument(), *object);
}

// The cleaner of one object or of a document. It holds a reference on its host for its own life; the
// clean driver releases the cleaner after the call.
class Cleaner final : public ZAXICleanObject {
 public:
  explicit Cleaner(ZAXBaseUnknown* host) : _host(host) {}

  HRESULT CanClean(const ZAXUnicodeString& code, int& canClean) override {
    const RuleSpec* spec = FindRule(code.ConvertToChar());
    canClean = spec != nullptr && spec->repair != nullptr ? 1 : 0;
    return S_OK;
  }

  // [cleaner-clean]
  HRESULT Clean(ZAXCheckReport* report) override {
    if (report == nullptr) return E_FAIL;
    ZAXSampleDocument* document = Document();
    HRESULT result = S_OK;
    bool said = false;  // whether a clean message was given for the pair
    if (report->GetCurrentIndex() != 0) {
      PrefetchPairsAhead(*report);
      const std::string code = report->GetCurrentCode().ConvertToChar();
      const RuleSpec* spec = FindRule(code);
      std::string message;
      if (spec == nullptr || spec->repair == nullptr || document == nullptr) {
        message = "No repair known for " + code + ".";
        result = S_FALSE;
      } else if (!spec->repair(*document, Object(), message)) {
        message = "Nothing left to repair.";
      }
      ZAX_CHKREP_TRACE(Log, "ZAXExampleCleaner:Clean <%s> on <%s>: %s", code.c_str(), _host->IsA(),
                       message.c_str());
      said = !message.empty();
      report->AddCleanMessage(ZAXUnicodeString(std::move(message)));  // handed over, not copied
    }
    if (report->IsDocumentCleanCall() != 0 && document != nullptr) {
      std::string message = said ? " " : "";
      message += CleanDocumentLevel(*document);
      report->AddCleanMessage(ZAXUnicodeString(std::move(message)));
    }
    // The call was carried out (a code this module does not know is said so in the clean line).
    report->ConfirmCleanCall();
    return result;
  }
  // [cleaner-clean]

 private:
  ~Cleaner() override = default;

  // Whether the host is of the class `wanted` (named `name`): told by its type for the two final
  // classes that make cleaners (a call per pair: IsAKindOf compares class names along the bases), by
  // IsAKindOf for any other host.
  bool HostIs(const std::type_info& wanted, const char* name) const {
    const ZAXBaseUnknown& host = *_host.Get();  // bound first: typeid of a call's result evaluates it
    const std::type_info& type = typeid(host);
    if (type == typeid(ZAXSampleObject) || type == typeid(ZAXSampleDocument)) return type == wanted;
    return _host->IsAKindOf(name) != 0;
  }
  ZAXSampleDocument* Document() const {
    if (HostIs(typeid(ZAXSampleDocument), "ZAXSampleDocument"))
      return static_cast<ZAXSampleDocument*>(_host.Get());
    return static_cast<ZAXSampleObject*>(_host.Get())->GetDocument();
  }
  ZAXSampleObject* Object() const {
    return HostIs(typeid(ZAXSampleObject), "ZAXSampleObject") ? static_cast<ZAXSampleObject*>(_host.Get())
                                                              : nullptr;
  }

  ZAXBaseUnknown_var _host;
};

ZAXBaseUnknown* MakeCleaner(ZAXBaseUnknown* host) { return new Cleaner(host); }

// Registration when the module is loaded.
const bool kRegistered = (ZAXExampleRegisterCleaners(), true);

}  // namespace
}  // namespace zax_example_internal

// [register-cleaners]
void ZAXExampleRegisterCleaners() {
  ZAXSampleRegisterExtension(IID_ZAXICleanObject, "ZAXSampleObject", zax_example_internal::MakeCleaner);
  ZAXSampleRegisterExtension(IID_ZAXICleanObject, "ZAXSampleDocument", zax_example_internal::MakeCleaner);
}
// [register-cleaners]
