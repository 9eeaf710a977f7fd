// The module's registration of its two interfaces with the platform's interface dictionary.
//
// The module object and its table are defined last among the load-time objects
// (ZAXClnBaseModuleState.cpp); each interface unit defines the registration function of its
// interface. The platform runs the table on the first dictionary lookup after load.
#pragma once

#include <atomic>

#include "GUID.h"
#include "ZAXOMModule.h"

class ZAXMetaClass;

namespace zax_cln_internal {

// The module's one ZAXOMModule object, alive from load to unload.
extern ZAXOMModule _ClnBaseOMModule;

// Enter ZAXICheckObject (resp. ZAXICleanObject) into the dictionary with its meta-object, ignoring
// the dictionary's answer; answer &_ClnBaseOMModule.
ZAXOMModule* RegisterZAXICheckObject();
ZAXOMModule* RegisterZAXICleanObject();

// The meta-object of the interface `iid` named `className` (a literal) kept in `slot`: created on the
// first call under om_guard (fct_InitMetaObjectItf, then its epilogue), kept in the slot for the life
// of the module (a test reset deletes it), and answered by every later call. The unguarded first read
// is atomic, so racing first callers create one meta-object. Owned by the module, never null.
ZAXMetaClass* InterfaceMetaObject(std::atomic<ZAXMetaClass*>& slot, const IID& iid, const char* className);

}  // namespace zax_cln_internal
