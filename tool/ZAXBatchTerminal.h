// What the batch tool prints for people: one line per violation grouped per document, colour on a
// terminal, and the progress of the run. Used on one thread.
//
// A violation line is `path: object: CODE severity-word: message [fixable]` (`[fixed]` once the clean
// corrected it, no tag when it is neither); a finding on the document itself has no object part, an
// object without a name is "(unnamed)". The
// severity word is ZAXBatchSeverityWord's, coloured by severity when colour is on.
#pragma once

#include <cstdio>
#include <string>

#include "ZAXBatchRun.h"

// How much the tool prints on standard output for each document.
enum class ZAXBatchVerbosity {
  kQuiet,    // the violation lines only (then the summary)
  kDefault,  // the violation lines and the document's counts line
  kVerbose,  // as kDefault, then the library's own check and clean reports
};

// Whether standard output gets colour: only when it is a terminal (`isTerminal`) and NO_COLOR is not
// set (`noColour` is its value, null when unset; any value, even empty, turns colour off).
bool ZAXBatchWantColour(bool isTerminal, const char* noColour);

// The ANSI colour sequence of a severity (clamped into 0..3): 0 cyan, 1 yellow, 2 red, 3 bold red.
const char* ZAXBatchSeverityColour(int severity);

// The line of violation `v` of the document `path`, with its line feed; the severity word is
// coloured when `colour`. Control characters of the texts are written visibly (never sent raw).
std::string ZAXBatchViolationLine(const std::string& path, const ZAXBatchViolation& v, bool colour);

// The standard-output text of one processed document under `verbosity`: its violation lines, then
// (not kQuiet) "path: <counts>" with `counts` as given, then (kVerbose) the library's check report and,
// when the result has one, its clean report, each under a "==== ... report of path" heading.
std::string ZAXBatchDocumentText(const ZAXBatchDocumentResult& result, const std::string& counts,
                                 ZAXBatchVerbosity verbosity, bool colour);

// The progress of a run on `out` (standard error). Live (on a terminal): one line rewritten in place
// ("\r" and clear-line) and erased by Finish, so that nothing of it stays on the screen. Otherwise:
// one plain line "[i/n] path: counts" per document, and only when the run has more than one
// document. Not owning `out`.
class ZAXBatchProgress {
 public:
  ZAXBatchProgress(std::FILE* out, bool live, int total);
  ZAXBatchProgress(const ZAXBatchProgress&) = delete;
  ZAXBatchProgress& operator=(const ZAXBatchProgress&) = delete;

  // Document `index` (1-based) named `path` is being processed: shown on the live line only.
  void Begin(int index, const std::string& path);
  // Document `index` is done with `counts`: the live line says so, or a plain line is printed.
  void Done(int index, const std::string& path, const std::string& counts);
  // Erases the live line (before other output goes to the terminal); the next Begin or Done shows it
  // again. Nothing without a live line.
  void Clear();
  // Erases the live line for good.
  void Finish();

 private:
  void Show(const std::string& text);

  std::FILE* _out;
  bool _live;
  int _total;
  bool _shown = false;
};
