// The JSON result of a batch run.
#include "ZAXBatchJson.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "ZAXBatchOutputs.h"

namespace {

using json = nlohmann::ordered_json;

struct Counts {
  int found = 0;
  int fixable = 0;
  int corrected = 0;
  int remaining = 0;
};

json CountsValue(const Counts& c) {
  return {{"found", c.found}, {"fixable", c.fixable}, {"corrected", c.corrected}, {"remaining", c.remaining}};
}

json Finding(const std::string& path, const ZAXBatchViolation& v) {
  json finding = {{"code", v.code},
                  {"severity", v.severity},
                  {"severityWord", ZAXBatchSeverityWord(v.severity)},
                  {"fixable", v.fixable},
                  {"corrected", v.corrected},
                  {"documentLevel", v.documentLevel},
                  {"object", v.documentLevel ? json(nullptr) : json(v.objectName)},
                  {"line", v.line > 0 ? json(v.line) : json(nullptr)},
                  {"shortMessage", v.shortMessage},
                  {"message", v.message},
                  {"fingerprint", ZAXBatchFingerprint(path, v)}};
  return finding;
}

json Document(const ZAXBatchDocumentResult& document) {
  json value = {{"path", document.path}};
  if (!document.error.empty()) {
    value["status"] = "unreadable";
    value["error"] = document.error;
    return value;
  }
  value["status"] = "checked";
  value["remaining"] = document.remaining;
  if (!document.saveError.empty()) value["saveError"] = document.saveError;
  json findings = json::array();
  for (const ZAXBatchViolation& v : document.violations) findings.push_back(Finding(document.path, v));
  value["findings"] = findings;
  return value;
}

json Summary(const std::vector<ZAXBatchDocumentResult>& documents, const ZAXBatchJsonExtras& extras) {
  Counts all;
  int checked = 0;
  int unreadable = 0;
  int bySeverity[4] = {0, 0, 0, 0};
  std::vector<std::pair<std::string, Counts>> byCode;
  auto code = [&](const std::string& c) -> Counts& {
    auto found = std::find_if(byCode.begin(), byCode.end(), [&](const auto& e) { return e.first == c; });
    if (found != byCode.end()) return found->second;
    byCode.emplace_back(c, Counts{});
    return byCode.back().second;
  };
  for (const ZAXBatchDocumentResult& document : documents) {
    if (!document.error.empty()) {
      ++unreadable;
      continue;
    }
    ++checked;
    all.remaining += document.remaining;
    for (const ZAXBatchViolation& v : document.violations) {
      Counts& c = code(v.code);
      ++all.found;
      ++c.found;
      all.fixable += v.fixable ? 1 : 0;
      c.fixable += v.fixable ? 1 : 0;
      all.corrected += v.corrected ? 1 : 0;
      c.corrected += v.corrected ? 1 : 0;
      ++bySeverity[std::clamp<int>(v.severity, 0, 3)];
    }
    for (const auto& [c, count] : document.remainingByCode) code(c).remaining += count;
  }
  json severities = json::object();
  for (int s = 0; s <= 3; ++s) severities[ZAXBatchSeverityWord(s)] = bySeverity[s];
  json codes = json::array();
  for (const auto& [c, counts] : byCode) {
    json row = CountsValue(counts);
    row["code"] = c;
    codes.push_back(row);
  }
  json summary = CountsValue(all);
  summary["documents"] = checked;
  summary["unreadable"] = unreadable;
  summary["baselined"] = extras.baselined;
  summary["cached"] = extras.cached;
  summary["bySeverity"] = severities;
  summary["byCode"] = codes;
  return summary;
}

}  // namespace

std::string ZAXBatchJsonResult(const std::vector<ZAXBatchDocumentResult>& documents,
                               const ZAXBatchSettings& settings, int exitCode,
                               const ZAXBatchJsonExtras& extras) {
  json docs = json::array();
  for (const ZAXBatchDocumentResult& document : documents) docs.push_back(Document(document));
  json result = {{"schema", "zaxbatchclean-result"},
                 {"schemaVersion", kZAXBatchJsonSchemaVersion},
                 {"tool", {{"name", "zaxbatchclean"}, {"version", ZAX_BATCH_TOOL_VERSION}}},
                 {"settings",
                  {{"repository", settings.repository},
                   {"clean", settings.clean},
                   {"repairOnly", settings.repairOnly},
                   {"severities", settings.severities}}},
                 {"exitCode", exitCode},
                 {"summary", Summary(documents, extras)},
                 {"documents", docs}};
  return result.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}
