// The module's five trace line writers and the nesting depth they share.
//
// A line is built in a 256-byte stack buffer: 2 blanks per nesting level (the level capped at 9), a
// four-character prefix, then the message bounded so that the whole line holds at most 254 characters. No
// allocation, no lock: the depth is a plain integer of the module state (see CheckRepTrace.h), hidden:
// other modules move it through ChkRepRgIncr.
#include "CheckRepTrace.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ZAXClnBaseModuleState.h"

namespace {

using zax_cln_internal::ChkRepTraceDepth;

constexpr int kLineBufferSize = 256;
constexpr int kMaxIndentLevel = 9;
constexpr int kPrefixLength = 4;
// Room for the whole line including its terminator: 255 of the 256 bytes.
constexpr int kLineRoom = kLineBufferSize - 1;

// Stores `value` as the depth, 0 instead when it is 0 or less, INT_MAX when it does not fit an int. Answers
// the stored depth. Taking a long long keeps every sum of an int depth and an int delta exact.
int StoreDepth(long long value) {
  if (value <= 0) value = 0;
  if (value > INT_MAX) value = INT_MAX;
  ChkRepTraceDepth = static_cast<int>(value);
  return ChkRepTraceDepth;
}

// Formats one line at `depth` with `prefix` (exactly kPrefixLength characters) and hands it to the trace
// object. The platform's answer is ignored. The format attribute moves the format check to the callers.
__attribute__((format(printf, 3, 0))) void WriteLine(int depth, const char* prefix, const char* format,
                                                     va_list args) {
  char line[kLineBufferSize];
  const int indent = 2 * (depth < kMaxIndentLevel ? depth : kMaxIndentLevel);
  std::memset(line, ' ', static_cast<std::size_t>(indent));
  std::memcpy(line + indent, prefix, kPrefixLength);
  char* message = line + indent + kPrefixLength;
  const std::size_t room = static_cast<std::size_t>(kLineRoom - (indent + kPrefixLength));
  // vsnprintf truncates and terminates; on an encoding error the buffer content is unspecified, so the
  // message is dropped rather than trusted.
  if (std::vsnprintf(message, room, format, args) < 0) *message = '\0';
  (void)CheckRepTrace.TraPutLN(line);
}

// The five kinds of line: the prefix, how the depth moves before the line is written (Leave and Error
// come back one level first), and after it (Enter nests one level deeper).
struct Kind {
  const char* prefix;
  int before;
  int after;
};
constexpr Kind kEnter{"--> ", 0, 1};
constexpr Kind kLeave{"<-- ", -1, 0};
constexpr Kind kError{"<** ", -1, 0};
constexpr Kind kLog{"--- ", 0, 0};
constexpr Kind kWarning{"*** ", 0, 0};

// The one line writer of the five kinds: moves the depth by `kind.before`, writes the line at the
// depth reached (nothing for a null format), then moves the depth by `kind.after`. The format
// attribute, as on WriteLine, leaves the format check to the callers.
__attribute__((format(printf, 2, 0))) void Write(const Kind& kind, const char* format, va_list args) {
  const int depth = StoreDepth(static_cast<long long>(ChkRepTraceDepth) + kind.before);
  if (format != nullptr) WriteLine(depth, kind.prefix, format, args);
  if (kind.after != 0) (void)StoreDepth(static_cast<long long>(ChkRepTraceDepth) + kind.after);
}

}  // namespace

// Each writer only gathers its arguments for the common writer.
#define ZAX_DEFINE_TRACE_WRITER(name, kind)     \
  void name(const char* format, ...) noexcept { \
    va_list args;                               \
    va_start(args, format);                     \
    Write(kind, format, args);                  \
    va_end(args);                               \
  }

ZAX_DEFINE_TRACE_WRITER(_ZDCChkRepTraceEnter, kEnter)
ZAX_DEFINE_TRACE_WRITER(_ZDCChkRepTraceLeave, kLeave)
ZAX_DEFINE_TRACE_WRITER(_ZDCChkRepTraceError, kError)
ZAX_DEFINE_TRACE_WRITER(_ZDCChkRepTraceLog, kLog)
ZAX_DEFINE_TRACE_WRITER(_ZDCChkRepTraceWarning, kWarning)

#undef ZAX_DEFINE_TRACE_WRITER

int ChkRepRgIncr(int delta) noexcept { return StoreDepth(static_cast<long long>(ChkRepTraceDepth) + delta); }
