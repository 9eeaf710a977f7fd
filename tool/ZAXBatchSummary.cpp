// The summary of a batch run.
#include "ZAXBatchSummary.h"

#include <charconv>
#include <string_view>

#include "ZAXTextSafety.h"

namespace {

std::string Plural(int n, const char* word) { return std::to_string(n) + " " + word; }

}  // namespace

ZAXBatchTotals ZAXBatchTotalsOf(const ZAXBatchDocumentResult& document) {
  ZAXBatchTotals totals;
  for (const ZAXBatchViolation& v : document.violations) {
    ++totals.found;
    totals.fixable += v.fixable ? 1 : 0;
    totals.corrected += v.corrected ? 1 : 0;
  }
  totals.remaining = document.remaining;
  return totals;
}

namespace {

// Appends "F found, X fixable, C corrected, R remaining" to `line`.
void AppendCountsLine(std::string& line, const ZAXBatchTotals& t) {
  const auto add = [&line](int n, std::string_view word) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    line.append(digits, end).append(" ").append(word);
  };
  add(t.found, "found");
  line.append(", ");
  add(t.fixable, "fixable");
  line.append(", ");
  add(t.corrected, "corrected");
  line.append(", ");
  add(t.remaining, "remaining");
}

}  // namespace

std::string ZAXBatchCountsLine(const ZAXBatchTotals& t) {
  // Built in one block: a line is printed for every document.
  std::string line;
  line.reserve(4 * 11 + sizeof "found, fixable, corrected, remaining" + 8);
  AppendCountsLine(line, t);
  return line;
}

std::vector<ZAXBatchCodeRow> ZAXBatchCodeRows(const std::vector<ZAXBatchDocumentResult>& documents) {
  std::vector<ZAXBatchCodeRow> rows;
  auto row = [&](const std::string& code) -> ZAXBatchTotals& {
    for (ZAXBatchCodeRow& r : rows) {
      if (r.code == code) return r.totals;
    }
    rows.push_back(ZAXBatchCodeRow{code, ZAXBatchTotals{}});
    return rows.back().totals;
  };
  for (const ZAXBatchDocumentResult& document : documents) {
    if (!document.error.empty()) continue;
    for (const ZAXBatchViolation& v : document.violations) {
      ZAXBatchTotals& r = row(v.code);
      ++r.found;
      r.fixable += v.fixable ? 1 : 0;
      r.corrected += v.corrected ? 1 : 0;
    }
    for (const auto& [code, count] : document.remainingByCode) row(code).remaining += count;
  }
  return rows;
}

void ZAXBatchPrintSummary(std::FILE* out, const std::vector<ZAXBatchDocumentResult>& documents) {
  std::fprintf(out, "==== Summary\n");
  ZAXBatchTotals all;
  int processed = 0;
  std::string line;
  for (const ZAXBatchDocumentResult& document : documents) {
    if (!document.error.empty()) {
      std::fprintf(out, "%s: not processed (%s)\n", ZAXTerminalSafe(document.path).c_str(),
                   ZAXTerminalSafe(document.error).c_str());
      continue;
    }
    ++processed;
    const ZAXBatchTotals t = ZAXBatchTotalsOf(document);
    // "path: counts[ (not saved)]", built in one reused block (a line for every document; the safe
    // path holds no NUL, so the bytes are those of printing it as a C string).
    line.clear();
    ZAXAppendTerminalSafe(line, document.path);
    line.append(": ");
    AppendCountsLine(line, t);
    if (!document.saveError.empty()) line.append(" (not saved)");
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), out);
    all.found += t.found;
    all.fixable += t.fixable;
    all.corrected += t.corrected;
    all.remaining += t.remaining;
  }
  const std::vector<ZAXBatchCodeRow> rows = ZAXBatchCodeRows(documents);
  if (!rows.empty()) {
    std::fprintf(out, "%-8s %6s %8s %10s %10s\n", "code", "found", "fixable", "corrected", "remaining");
    for (const ZAXBatchCodeRow& r : rows) {
      std::fprintf(out, "%-8s %6d %8d %10d %10d\n", r.code.c_str(), r.totals.found, r.totals.fixable,
                   r.totals.corrected, r.totals.remaining);
    }
  }
  std::fprintf(out, "total: %s, %s\n", Plural(processed, processed == 1 ? "document" : "documents").c_str(),
               ZAXBatchCountsLine(all).c_str());
}

int ZAXBatchRunStatus(const std::vector<ZAXBatchDocumentResult>& documents) {
  int remaining = 0;
  for (const ZAXBatchDocumentResult& d : documents) {
    if (!d.error.empty() || !d.saveError.empty()) return 2;
    remaining += d.remaining;
  }
  return remaining > 0 ? 1 : 0;
}

void ZAXBatchReleaseDetails(ZAXBatchDocumentResult& result) {
  // Swapped with empty strings and vectors, so that their memory goes now (clear() would keep it).
  for (ZAXBatchViolation& kept : result.violations) {
    std::string().swap(kept.shortMessage);
    std::string().swap(kept.message);
    std::string().swap(kept.objectName);
    kept.line = 0;
    kept.column = 0;
  }
  std::string().swap(result.reportFile);
  std::vector<std::string>().swap(result.checkHtml);
  std::vector<std::string>().swap(result.cleanHtml);
}

void ZAXBatchDropDetails(ZAXBatchDocumentResult& result, ZAXBatchDocumentResult& spent) {
  // The kept violations stay where they are; only their texts move out (no copy of what is kept).
  spent.violations.resize(result.violations.size());
  for (std::size_t i = 0; i < result.violations.size(); ++i) {
    ZAXBatchViolation& kept = result.violations[i];
    ZAXBatchViolation& gone = spent.violations[i];
    gone.shortMessage = std::move(kept.shortMessage);
    gone.message = std::move(kept.message);
    gone.objectName = std::move(kept.objectName);
    kept.shortMessage.clear();  // a moved-from string is valid but unspecified
    kept.message.clear();
    kept.objectName.clear();
    kept.line = 0;
    kept.column = 0;
  }
  spent.reportFile = std::move(result.reportFile);
  spent.checkHtml = std::move(result.checkHtml);
  spent.cleanHtml = std::move(result.cleanHtml);
  result.reportFile.clear();
  result.checkHtml.clear();
  result.cleanHtml.clear();
}
