/// \file
/// Report of an unrecoverable programming error (a broken invariant, a failed allocation).
#pragma once

#include "ZAXPlatformExport.h"

/// Writes `"ZAXFatalErrorSimple: <condition> (<file>:<line>)"` on standard error, then aborts the
/// process. Never returns. Null arguments are written as "?".
[[noreturn]] ZAX_PLATFORM_EXPORT void ZAXFatalErrorSimple(const char* condition, const char* file,
                                                          int line) noexcept;

/// Checks `cond`; when it is false, reports it as a fatal error with this source position.
#define ZAX_FATAL_CHECK(cond) ((cond) ? static_cast<void>(0) : ZAXFatalErrorSimple(#cond, __FILE__, __LINE__))
