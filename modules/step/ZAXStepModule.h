// Internal to the STEP module: its plug-in description, shared by the plug-in's entry point and the tests.
#pragma once

#include "ZAXRuleModule.h"

namespace zax_step {

// The module's static description for `interfaceVersion`, or null for another version. Owned by the module.
const ZAXRuleModule* ModuleDescription(int interfaceVersion);

}  // namespace zax_step
