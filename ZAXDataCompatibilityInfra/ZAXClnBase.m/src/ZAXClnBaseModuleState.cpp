// Every object of the module that static initialisation creates, in dependency order: the trace
// first (the others may trace), then the shared lists, the documentation links and the
// document-level codes. Keeping them in one unit fixes their construction and destruction order.
#include "ZAXClnBaseModuleState.h"

#include "CheckRepTrace.h"
#include "ZAXClnBaseExport.h"

ZAXTrace CheckRepTrace("CheckRepTrace", "CheckRepresentation trace", ZAXTraModeDefault, "STDOUT", 1024);

namespace zax_cln_internal {

ZAXUnicodeString _CodeUnderCheck(kNoCode);
int _TestedRuleMode = 0;
short _ReportRUXMode = 0;
ZAXDocument* _CheckedDocument = nullptr;

ZAXListValZAXUnicodeString _HtmMessageList;

ZAXListValZAXUnicodeString _RuleCodeList;
ZAXRawCollint _FixableList;
ZAXRawCollint _PrioritiesList;
ZAXRawCollint _CorrectedList;

ZAXUnicodeString _BasicDocPath;
ZAXUnicodeString _DocPath;

const ZAXUnicodeString kDocCode3("DOC_3");
const ZAXUnicodeString kDocCode4("DOC_4");
const ZAXUnicodeString kDocCode5("DOC_5");

}  // namespace zax_cln_internal

extern "C" void ZAXClnBase_PlatformInternalMarker(void) {}

// Appended last on purpose: the module object below must be the last load-time object.
#include "ZAXClnBaseInterfaceRegistration.h"  // NOLINT(llvm-include-order)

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
