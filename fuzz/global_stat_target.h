// Fuzz target: GetGlobalStat reading a report file. The bytes are the content of the file, which a
// report named after it reads back. The answer is compared with a model of the reading rules: lines
// of at most 999 characters (a longer one is the last read), the box's first border line opens the
// box, the first level row starts the copy, border lines are left out, "|" is removed, "$" ends
// every line, and a line holding "#" after the box has opened ends the reading. The model is exact
// for files without a NUL byte; with one, only the head of the answer is checked.
#pragma once

#include <string>

#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXFuzzSupport.h"

namespace zax_fuzz {

namespace global_stat_detail {

inline std::string ModelGlobalStat(const std::string& content, const std::string& title,
                                   const std::string& level) {
  std::string result = title + "$$";
  int state = 0;
  bool good = true;
  size_t at = 0;
  while (good) {
    std::string line;
    if (at >= content.size()) {
      good = false;  // nothing left: the read fails, its empty line is still handled
    } else {
      const size_t newline = content.find('\n', at);
      const size_t length = (newline == std::string::npos ? content.size() : newline) - at;
      if (length >= 1000) {
        line = content.substr(at, 999);
        good = false;
      } else if (newline == std::string::npos) {
        line = content.substr(at);
        good = false;
      } else {
        line = content.substr(at, length);
        at = newline + 1;
      }
    }
    line += "$";
    if (state == 0 && line.find("+---------------------------------+") != std::string::npos) {
      state = 1;
      continue;
    }
    std::string unbarred;
    for (char c : line) {
      if (c != '|') unbarred += c;
    }
    if (state == 1 && line.find(level) != std::string::npos) {
      state = 2;
      result += unbarred;
    } else if (state == 2 && line.find('+') == std::string::npos) {
      result += unbarred;
    }
    if (state != 0 && line.find('#') != std::string::npos) break;
  }
  return result;
}

}  // namespace global_stat_detail

inline std::string RunGlobalStat(const uint8_t* data, size_t size) {
  using namespace global_stat_detail;
  const std::string content(reinterpret_cast<const char*>(data), size);
  const std::string path = ScratchDir() + "/report.txt";
  if (ScratchDir().empty() || !WriteBytes(path, content)) return std::string();
  SetTraceFormatting(CheckRepTrace, size % 2 == 1);

  std::string answer;
  {
    ZAXCheckReport report(path.c_str(), 0, 0);
    answer = report.GetGlobalStat().Utf8();
  }
  SetTraceFormatting(CheckRepTrace, false);

  const std::string title = read_ChkRepMsg("CheckRep.Global.Results", "GenHtmlCheckRep", nullptr, 1).Utf8();
  const std::string level = read_ChkRepMsg("Level.Report.Title", "GenHtmlCheckRep", nullptr, 1).Utf8();
  if (answer.compare(0, title.size() + 2, title + "$$") != 0) return Failure("the answer lacks its head");
  if (answer.find('\n') != std::string::npos) return Failure("the answer holds a line end");
  if (content.find('\0') != std::string::npos) return std::string();
  const std::string expected = ModelGlobalStat(content, title, level);
  if (answer != expected) {
    return Failure("answer <%.200s>, expected <%.200s>", answer.c_str(), expected.c_str());
  }
  return std::string();
}

}  // namespace zax_fuzz
