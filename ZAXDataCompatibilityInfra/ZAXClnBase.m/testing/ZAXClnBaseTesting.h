/// \file
/// Testing interface of the check-and-clean base library: puts the library's process-wide state back
/// as it was at load, so that a test program can run all its tests in one process, in any order and
/// repeatedly. Not installed and no part of the published API: the functions are exported (tests may
/// link the shared library) and listed as test-only in the symbol allowlist. Not synchronised: call
/// them while no report is in use and no other thread uses the library.
#pragma once

#include "ZAXClnBaseExport.h"

namespace ZAXClnBaseTesting {

/// Forgets every value of the module state, as if the process had just loaded the library: the values
/// fixed at the first call (the external codes read from the environment, the catalogue's
/// test-extension switch, the document extension table) are read again at the next call; the guard,
/// the tested-rule mode, the batch-mode flags, the trace depth, the shared statistics and HTML lists,
/// the documentation links and the cached administrator's list are cleared (the guard's reference on
/// its document is released). The interfaces' meta-objects are deleted and the platform's process
/// state is reset too (ZAXPlatformTesting::ResetProcessState), so that the next dictionary lookup
/// registers both interfaces again with new meta-objects.
ZAX_CLNBASE_EXPORT void ResetModuleState();

/// How many times GetAdminErrorList actually read an administrator's file since the last reset (a call
/// answered from the list kept for an unchanged file does not count).
ZAX_CLNBASE_EXPORT int AdminListReadCount();

}  // namespace ZAXClnBaseTesting
