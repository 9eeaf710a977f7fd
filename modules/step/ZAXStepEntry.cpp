// The entry point of the STEP rule module's plug-in.
#include "ZAXStepModule.h"

extern "C" ZAX_RULE_MODULE_EXPORT const ZAXRuleModule* ZAXRuleModuleEntry(int interfaceVersion) {
  return zax_step::ModuleDescription(interfaceVersion);
}
