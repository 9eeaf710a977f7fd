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
// object. The platform's answer is ignored.
void WriteLine(int depth, const char* prefix, const char* format, va_list args) {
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

}  // namespace

void _ZDCChkRepTraceEnter(const char* format, ...) {
  if (format != nullptr) {
    const int depth = StoreDepth(ChkRepTraceDepth);
    va_list args;
    va_start(args, format);
    WriteLine(depth, "--> ", format, args);
    va_end(args);
  }
  (void)StoreDepth(static_cast<long long>(ChkRepTraceDepth) + 1);
}

void _ZDCChkRepTraceLeave(const char* format, ...) {
  const int depth = StoreDepth(static_cast<long long>(ChkRepTraceDepth) - 1);
  if (format == nullptr) return;
  va_list args;
  va_start(args, format);
  WriteLine(depth, "<-- ", format, args);
  va_end(args);
}

void _ZDCChkRepTraceError(const char* format, ...) {
  const int depth = StoreDepth(static_cast<long long>(ChkRepTraceDepth) - 1);
  if (format == nullptr) return;
  va_list args;
  va_start(args, format);
  WriteLine(depth, "<** ", format, args);
  va_end(args);
}

void _ZDCChkRepTraceLog(const char* format, ...) {
  if (format == nullptr) return;
  const int depth = StoreDepth(ChkRepTraceDepth);
  va_list args;
  va_start(args, format);
  WriteLine(depth, "--- ", format, args);
  va_end(args);
}

void _ZDCChkRepTraceWarning(const char* format, ...) {
  if (format == nullptr) return;
  const int depth = StoreDepth(ChkRepTraceDepth);
  va_list args;
  va_start(args, format);
  WriteLine(depth, "*** ", format, args);
  va_end(args);
}

int ChkRepRgIncr(int delta) { return StoreDepth(static_cast<long long>(ChkRepTraceDepth) + delta); }
