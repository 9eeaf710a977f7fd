/// \file
/// Export macro of the ZAXClnBase library. The library is built with hidden default visibility:
/// only declarations marked with this macro are part of its dynamic symbol table.
#pragma once

#include "ZAXPlatformExport.h"  // also stops a consumer compiling in a language mode older than C++20

/// Marks a declaration as part of libZAXClnBase's exported interface.
#define ZAX_CLNBASE_EXPORT __attribute__((visibility("default")))

/// Marker that tags the module as internal to the host platform. It has no behaviour.
extern "C" ZAX_CLNBASE_EXPORT void ZAXClnBase_PlatformInternalMarker(void);
