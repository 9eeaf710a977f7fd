// Every object of the module that static initialisation creates, in dependency order: the trace
// first (the others may trace), then the module state (the shared lists, the documentation links,
// the first-call values) and the document-level codes. Keeping them in one unit fixes their
// construction and destruction order.
#include "ZAXClnBaseModuleState.h"

#include "CheckRepTrace.h"
#include "ZAXBaseUnknown.h"
#include "ZAXClnBaseExport.h"
#include "ZAXClnBaseInterfaceRegistration.h"
#include "ZAXGetEnv.h"
#include "fct_InitMetaObjectItf.h"
#include "om_guard.h"

ZAXTrace CheckRepTrace("CheckRepTrace", "CheckRepresentation trace", ZAXTraModeDefault, "STDOUT", 1024);

namespace zax_cln_internal {
namespace {
// The one module state, after the trace (its members may trace when they change).
ModuleState gModuleState;
}  // namespace

ModuleState& State() { return gModuleState; }

bool TestExtensionEnabled() {
  ModuleState& state = State();
  int enabled = state.testExtension.load(std::memory_order_acquire);
  if (enabled < 0) {
    // Concurrent first calls read the same environment; the first store wins, the others keep it.
    int expected = -1;
    const int found = ZAXGetEnv("CHECKREP_PS_UTK") != nullptr ? 1 : 0;
    if (!state.testExtension.compare_exchange_strong(expected, found, std::memory_order_acq_rel)) {
      enabled = expected;
    } else {
      enabled = found;
    }
  }
  return enabled == 1;
}

ZAXMetaClass* InterfaceMetaObject(std::atomic<ZAXMetaClass*>& slot, const IID& iid, const char* className) {
  ZAXMetaClass* meta = slot.load(std::memory_order_acquire);
  if (meta != nullptr) return meta;
  om_guard guard;
  meta = slot.load(std::memory_order_relaxed);
  if (meta == nullptr) {
    meta = fct_InitMetaObjectItf(iid, ZAXBaseUnknown::MetaObject(), className, "ZAXDataCompatibilityInfra");
    // With these constant arguments the epilogue cannot refuse; its answer adds nothing.
    (void)fct_InitMetaObjectItfEpilog(meta, "ZAXDataCompatibilityInfra", iid);
    slot.store(meta, std::memory_order_release);
  }
  return meta;
}

// References into the state: bound at constant initialisation, so usable from any load-time code.
ZAXUnicodeString& _CodeUnderCheck = gModuleState.values.codeUnderCheck;
int& _TestedRuleMode = gModuleState.values.testedRuleMode;
short& _ReportRUXMode = gModuleState.values.reportRUXMode;
ZAXDocument*& _CheckedDocument = gModuleState.values.checkedDocument;
ZAXListValZAXUnicodeString& _HtmMessageList = gModuleState.values.htmMessageList;
ZAXListValZAXUnicodeString& _RuleCodeList = gModuleState.values.ruleCodeList;
ZAXRawCollint& _FixableList = gModuleState.values.fixableList;
ZAXRawCollint& _PrioritiesList = gModuleState.values.prioritiesList;
ZAXRawCollint& _CorrectedList = gModuleState.values.correctedList;
ZAXUnicodeString& _BasicDocPath = gModuleState.values.basicDocPath;
ZAXUnicodeString& _DocPath = gModuleState.values.docPath;
int& ChkRepTraceDepth = gModuleState.values.traceDepth;

const ZAXUnicodeString kDocCode3("DOC_3");
const ZAXUnicodeString kDocCode4("DOC_4");
const ZAXUnicodeString kDocCode5("DOC_5");

}  // namespace zax_cln_internal

extern "C" void ZAXClnBase_PlatformInternalMarker(void) {}

// The module's table of interface registrations and its ZAXOMModule object, last of the load-time
// objects. The platform runs the table on its first dictionary lookup; the table keeps an empty
// entry on each side of its bounds.
namespace zax_cln_internal {
namespace {
constexpr ZAXOMRegistrationFunction kClnBaseRegistrationTable[] = {nullptr, &RegisterZAXICheckObject,
                                                                   &RegisterZAXICleanObject, nullptr};
}  // namespace

ZAXOMModule _ClnBaseOMModule(ZAXOMModuleInfo(&kClnBaseRegistrationTable[1], &kClnBaseRegistrationTable[3]));
}  // namespace zax_cln_internal
