// Fatal-error report of the host platform.
#include "ZAXFatalErrorSimple.h"

#include <cstdio>
#include <cstdlib>

// Prints the failed condition and its position to stderr, with "?" for null strings, then aborts
// without returning.
void ZAXFatalErrorSimple(const char* condition, const char* file, int line) noexcept {
  std::fprintf(stderr, "ZAXFatalErrorSimple: %s (%s:%d)\n", condition != nullptr ? condition : "?",
               file != nullptr ? file : "?", line);
  std::fflush(stderr);
  std::abort();
}
