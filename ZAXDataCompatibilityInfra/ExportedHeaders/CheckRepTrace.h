/// \file
/// The module's diagnostic trace: one trace object and five printf-style line writers.
///
/// Each writer formats one line into a 256-byte stack buffer: two blanks per nesting level (the depth
/// capped at 9), a four-character prefix, then the message, truncated so that the whole line holds at
/// most 254 characters. Enter writes `"--> "` and then nests one level deeper; Leave (`"<-- "`) and Error
/// (`"<** "`) first come back one level; Log (`"--- "`) and Warning (`"*** "`) do not change the level. A
/// null format writes nothing (Enter, Leave and Error still move the level). The depth never goes below 0.
///
/// Call-site contract: the writers do not test whether the trace is active. Test
/// CheckRepTrace.IsActive() first, and compute the arguments only when it is active, as
/// ZAX_CHKREP_TRACE does. An inactive trace then costs one test and never moves the nesting depth.
/// The depth is a plain module-wide integer: nesting is meaningful when one thread at a time traces.
#pragma once

#include "ZAXClnBaseExport.h"
#include "ZAXTrace.h"

/// The module's trace, "CheckRepTrace" (switched on by the platform, see ZAXTrace.h).
ZAX_CLNBASE_EXPORT extern ZAXTrace CheckRepTrace;

/// The five line writers, one per kind: Enter (`"--> "`, then one level deeper), Leave (`"<-- "`) and
/// Error (`"<** "`) one level back first, Log (`"--- "`) and Warning (`"*** "`) at the current level.
/// `format` and its arguments are those of printf (a null format writes nothing). Call them only when
/// CheckRepTrace.IsActive(), as ZAX_CHKREP_TRACE does: an inactive trace writes nothing, but Enter, Leave
/// and Error would still move the depth.
///@{
ZAX_CLNBASE_EXPORT void _ZDCChkRepTraceEnter(const char* format, ...) noexcept
    __attribute__((format(printf, 1, 2)));
ZAX_CLNBASE_EXPORT void _ZDCChkRepTraceLeave(const char* format, ...) noexcept
    __attribute__((format(printf, 1, 2)));
ZAX_CLNBASE_EXPORT void _ZDCChkRepTraceError(const char* format, ...) noexcept
    __attribute__((format(printf, 1, 2)));
ZAX_CLNBASE_EXPORT void _ZDCChkRepTraceLog(const char* format, ...) noexcept
    __attribute__((format(printf, 1, 2)));
ZAX_CLNBASE_EXPORT void _ZDCChkRepTraceWarning(const char* format, ...) noexcept
    __attribute__((format(printf, 1, 2)));
///@}

/// Adds `delta` (may be negative) to the nesting depth, stores 0 when the sum is 0 or less, and answers
/// the stored depth. Writes no line.
ZAX_CLNBASE_EXPORT int ChkRepRgIncr(int delta) noexcept;

/// Writes one trace line of the given kind (Enter, Leave, Error, Log or Warning) only when the trace is
/// active; the arguments are not evaluated otherwise.
/// \code
///   ZAX_CHKREP_TRACE(Log, "ZAXCheckReport:SetRUXMode %d", mode);
/// \endcode
#define ZAX_CHKREP_TRACE(kind, ...)                                   \
  do {                                                                \
    if (CheckRepTrace.IsActive()) _ZDCChkRepTrace##kind(__VA_ARGS__); \
  } while (0)
