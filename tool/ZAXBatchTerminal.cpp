// Terminal output of the batch tool: violation lines, colour and progress.
#include "ZAXBatchTerminal.h"

#include <charconv>
#include <string_view>

#include "ZAXBatchOutputs.h"
#include "ZAXTextSafety.h"

namespace {

constexpr const char* kReset = "\x1b[0m";
constexpr const char* kClearLine = "\r\x1b[2K";

// `text` on one line and safe for a terminal (ZAXTerminalSafe: no control character sent raw, invalid
// UTF-8 replaced), so that a document's text cannot move the cursor, change colours or forge lines;
// line feeds and tabs become spaces.
void AppendOneLine(std::string& out, std::string_view text) {
  if (ZAXIsPrintableAscii(text)) {
    out.append(text);
    return;
  }
  const std::size_t start = out.size();
  ZAXAppendTerminalSafe(out, text);
  for (std::size_t i = start; i < out.size(); ++i) {
    if (out[i] == '\n' || out[i] == '\t') out[i] = ' ';
  }
}

std::string OneLine(const std::string& text) {
  std::string out;
  AppendOneLine(out, text);
  return out;
}

// Appends the line of violation `v` (ZAXBatchViolationLine) whose document path, already made one safe
// line, is `shownPath`.
void AppendViolationLine(std::string& line, std::string_view shownPath, const ZAXBatchViolation& v,
                         bool colour) {
  line.append(shownPath).append(": ");
  if (!v.documentLevel) {
    if (v.objectName.empty()) {
      line.append("(unnamed)");
    } else {
      AppendOneLine(line, v.objectName);
    }
    line.append(": ");
  }
  AppendOneLine(line, v.code);
  line.push_back(' ');
  const char* word = ZAXBatchSeverityWord(v.severity);
  if (colour) {
    line.append(ZAXBatchSeverityColour(v.severity)).append(word).append(kReset);
  } else {
    line.append(word);
  }
  line.append(": ");
  AppendOneLine(line, v.message);
  if (v.corrected) {
    line.append(" [fixed]");
  } else if (v.fixable) {
    line.append(" [fixable]");
  }
  line.push_back('\n');
}

}  // namespace

bool ZAXBatchWantColour(bool isTerminal, const char* noColour) { return isTerminal && noColour == nullptr; }

const char* ZAXBatchSeverityColour(int severity) {
  static const char* const kColours[] = {"\x1b[36m", "\x1b[33m", "\x1b[31m", "\x1b[1;31m"};
  return kColours[severity < 0 ? 0 : (severity > 3 ? 3 : severity)];
}

std::string ZAXBatchViolationLine(const std::string& path, const ZAXBatchViolation& v, bool colour) {
  std::string line;
  AppendViolationLine(line, OneLine(path), v, colour);
  return line;
}

std::string ZAXBatchDocumentText(const ZAXBatchDocumentResult& result, const std::string& counts,
                                 ZAXBatchVerbosity verbosity, bool colour) {
  std::string text;
  const std::string shownPath = OneLine(result.path);
  text.reserve(result.violations.size() * (shownPath.size() + 120) + shownPath.size() + counts.size() + 4);
  for (const ZAXBatchViolation& v : result.violations) AppendViolationLine(text, shownPath, v, colour);
  if (verbosity == ZAXBatchVerbosity::kQuiet) return text;
  text.append(shownPath).append(": ").append(counts).push_back('\n');
  if (verbosity == ZAXBatchVerbosity::kVerbose) {
    text += "==== Check report of " + result.path + "\n" + result.checkText;
    if (!result.cleanText.empty()) text += "==== Clean report of " + result.path + "\n" + result.cleanText;
  }
  return text;
}

ZAXBatchProgress::ZAXBatchProgress(std::FILE* out, bool live, int total)
    : _out(out), _live(live), _total(total) {}

void ZAXBatchProgress::Show(const std::string& text) {
  std::fprintf(_out, "%s%s", kClearLine, text.c_str());
  std::fflush(_out);
  _shown = true;
}

void ZAXBatchProgress::Begin(int index, const std::string& path) {
  if (!_live) return;
  // Appended in one block, as Done does (GCC 12 also saw a false overlap in the chain of operator+).
  std::string text;
  text.reserve(path.size() + 32);
  text.append("[").append(std::to_string(index)).append("/").append(std::to_string(_total)).append("] ");
  AppendOneLine(text, path);
  Show(text);
}

void ZAXBatchProgress::Done(int index, const std::string& path, const std::string& counts) {
  if (!_live && _total <= 1) return;
  // "[index/total] path: counts", built in one block (a line for every document).
  std::string text;
  text.reserve(path.size() + counts.size() + 32);
  char digits[16];
  text.push_back('[');
  text.append(digits, std::to_chars(digits, digits + sizeof digits, index).ptr);
  text.push_back('/');
  text.append(digits, std::to_chars(digits, digits + sizeof digits, _total).ptr);
  text.append("] ");
  AppendOneLine(text, path);
  text.append(": ").append(counts);
  if (_live) {
    Show(text);
  } else {
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), _out);  // the line's bytes as they are, no format to parse
    std::fflush(_out);
  }
}

void ZAXBatchProgress::Clear() {
  if (!_live || !_shown) return;
  std::fputs(kClearLine, _out);
  std::fflush(_out);
  _shown = false;
}

void ZAXBatchProgress::Finish() { Clear(); }
