/// \file
/// Named, line-oriented diagnostic trace of the host platform.
///
/// A trace is active when the environment variable "ZAX_TRACE", read when the trace is constructed,
/// holds its name or "all" in a comma-separated list (for example "ZAX_TRACE=CheckRepTrace"). Output
/// "STDOUT" writes each line to standard output; when "ZAX_TRACE_FILE" names a file, lines are
/// appended to that file instead. Only a regular file is taken, opened without blocking: for anything
/// else (a FIFO, a device, a folder) or a file that cannot be opened, one warning naming it and the
/// system's reason goes to standard error and the lines keep their usual output. Tests may switch a trace and
/// redirect its lines to a sink of their own. A trace is not locked: lines written from several threads at
/// once may interleave.
#pragma once

#include "ZAXPlatformExport.h"

/// Output mode of a trace; the platform knows one.
enum ZAXTraMode { ZAXTraModeDefault = 0 };

/// A named diagnostic trace, switched on by "ZAX_TRACE", writing one line per call.
class ZAX_PLATFORM_EXPORT ZAXTrace {
 public:
  /// Receives each line written while a sink is installed; `line` has no line end.
  using LineSink = void (*)(void* context, const char* line);

  /// `name` selects the trace in "ZAX_TRACE"; `title` is written as the first line when the trace is
  /// active at construction; `output` is "STDOUT" (or "STDERR"); `bufferSize` is a hint.
  ZAXTrace(const char* name, const char* title, ZAXTraMode mode = ZAXTraModeDefault,
           const char* output = "STDOUT", int bufferSize = 1024) noexcept;
  ZAXTrace(const ZAXTrace&) = delete;
  ZAXTrace& operator=(const ZAXTrace&) = delete;
  ~ZAXTrace();

  /// Non-zero when lines are to be written. One load; callers test it before computing arguments.
  int IsActive() const noexcept { return _active; }
  /// Writes one line and a line end. Answers 0 (also when the trace is inactive: nothing is written).
  int TraPutLN(const char* line);

  /// Switches the trace on (non-zero) or off.
  void SetActive(int active) noexcept { _active = active != 0 ? 1 : 0; }
  /// Sends lines to `sink` instead of the output; a null sink restores the output.
  void SetLineSink(LineSink sink, void* context) noexcept;
  /// The trace's name, as given at construction (at most 63 bytes).
  const char* GetName() const noexcept { return _name; }

 private:
  int _active = 0;
  char _name[64] = {};
  int _toStderr = 0;
  void* _file = nullptr;  // FILE* when "ZAX_TRACE_FILE" is set
  LineSink _sink = nullptr;
  void* _sinkContext = nullptr;
};
