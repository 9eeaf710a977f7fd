// The module's registration of its two interfaces with the platform's interface dictionary.
//
// The module object and its table are defined last among the load-time objects
// (ZAXClnBaseModuleState.cpp); each interface unit defines the registration function of its
// interface. The platform runs the table on the first dictionary lookup after load.
#pragma once

#include "ZAXOMModule.h"

namespace zax_cln_internal {

// The module's one ZAXOMModule object, alive from load to unload.
extern ZAXOMModule _ClnBaseOMModule;

// Enter ZAXICheckObject (resp. ZAXICleanObject) into the dictionary with its meta-object, ignoring
// the dictionary's answer; answer &_ClnBaseOMModule.
ZAXOMModule* RegisterZAXICheckObject();
ZAXOMModule* RegisterZAXICleanObject();

}  // namespace zax_cln_internal
