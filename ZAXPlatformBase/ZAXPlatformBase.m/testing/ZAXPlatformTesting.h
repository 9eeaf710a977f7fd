/// \file
/// Testing interface of the platform layer: hooks that tests use to put the process back in the state
/// it had at load and to fake what the platform would answer. Not installed and no part of the
/// published API: the functions are exported (the unit tests link the shared library) and listed as
/// test-only in the symbol allowlist. Not synchronised: call them while no other thread uses the
/// platform.
#pragma once

#include "ZAXPlatformExport.h"

/// For tests: with `enable` non-zero, later ZAXGetORVEXLevelInfo queries fill the record with `level`
/// and `subLevel` (the other fields 0) and answer `answer`; a non-zero `answer` reports a failed query
/// although the record was written, so that callers are seen to ignore a failed record. With `enable`
/// 0 the build's own answer is restored.
ZAX_PLATFORM_EXPORT void ZAXSetORVEXLevelInfoForTests(int enable, int answer, short level, short subLevel);

#include "GUID.h"

namespace ZAXPlatformTesting {

/// How many meta-objects fct_InitMetaObjectItf created for `iid` since load (or the last reset).
ZAX_PLATFORM_EXPORT int InitMetaObjectItfCount(const IID& iid);
/// How many successful fct_InitMetaObjectItfEpilog calls were made for `iid` since load (or the last reset).
ZAX_PLATFORM_EXPORT int InitMetaObjectItfEpilogCount(const IID& iid);
/// The number of catalogue files parsed since load (never reset: tests compare two readings).
ZAX_PLATFORM_EXPORT int CatalogParseCount();

/// Puts the platform's process-wide state back as it was at load: the interface dictionary and the
/// per-identifier initialisation counts emptied, every live module's registration table pending
/// again (so that the next lookup runs it, as the first lookup of a process does), the product-level
/// test answer cleared, the catalogue cache emptied and its search path back to the default.
ZAX_PLATFORM_EXPORT void ResetProcessState();

}  // namespace ZAXPlatformTesting
