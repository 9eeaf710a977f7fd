// The baseline file of the batch tool.
#include "ZAXBatchBaseline.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ZAXBatchOutputs.h"

// Reads accepted findings from a JSON file into a set of fingerprints, builds the text of such a
// file from a run's results, and takes known findings out of those results. Recording and matching
// both use ZAXBatchFingerprint on the document path and the violation, so the two sides meet on
// equal text. Nothing is kept between calls: the caller passes the filled set to the apply step,
// which edits the results in place and so has to run before they are reported.
ZAXBatchBaselineState ZAXBatchBaselineRead(const std::string& path, ZAXBatchBaseline& baseline,
                                           std::string& error) {
  std::error_code status;
  if (!std::filesystem::exists(path, status) && !status) return ZAXBatchBaselineState::kMissing;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    error = "cannot read baseline '" + path + "': " + std::strerror(errno);
    return ZAXBatchBaselineState::kBroken;
  }
  // With exceptions turned off, bad JSON, an empty file included, gives a discarded value that the
  // test below turns into kBroken.
  const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
  // The key is looked up first because operator[] on a const object must not be given a missing
  // key.
  const auto is = [&json](const char* key, auto expected) {
    return json.contains(key) && json[key] == nlohmann::json(expected);
  };
  if (json.is_discarded() || !json.is_object() || !is("schema", kZAXBatchBaselineSchema) ||
      !is("version", kZAXBatchBaselineVersion) || !json.contains("findings") ||
      !json["findings"].is_array()) {
    error = "baseline '" + path + "' is not a " + kZAXBatchBaselineSchema + " " +
            std::to_string(kZAXBatchBaselineVersion) + " file";
    return ZAXBatchBaselineState::kBroken;
  }
  for (const nlohmann::json& finding : json["findings"]) {
    if (!finding.is_object() || !finding.contains("fingerprint") || !finding["fingerprint"].is_string()) {
      error = "baseline '" + path + "' has a finding without a fingerprint";
      return ZAXBatchBaselineState::kBroken;
    }
    // Findings before a malformed one are already inserted when kBroken is returned, so the set is
    // complete only on kRead.
    baseline.fingerprints.insert(finding["fingerprint"].get<std::string>());
  }
  return ZAXBatchBaselineState::kRead;
}

namespace {

nlohmann::json FindingsOf(const std::vector<ZAXBatchDocumentResult>& documents) {
  nlohmann::json findings = nlohmann::json::array();
  for (const ZAXBatchDocumentResult& document : documents) {
    if (!document.error.empty()) continue;
    for (const ZAXBatchViolation& v : document.violations) {
      if (v.corrected) continue;
      findings.push_back({{"fingerprint", ZAXBatchFingerprint(document.path, v)},
                          {"code", v.code},
                          {"document", document.path},
                          {"object", v.documentLevel ? "" : v.objectName}});
    }
  }
  return findings;
}

}  // namespace

std::string ZAXBatchBaselineText(const std::vector<ZAXBatchDocumentResult>& documents, int* recorded) {
  const nlohmann::json findings = FindingsOf(documents);
  if (recorded != nullptr) *recorded = static_cast<int>(findings.size());
  const nlohmann::json json = {
      {"schema", kZAXBatchBaselineSchema}, {"version", kZAXBatchBaselineVersion}, {"findings", findings}};
  // The replace handler substitutes bytes that are not UTF-8, for instance in a path; the default
  // handler would throw.
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

int ZAXBatchBaselineApplyTo(const ZAXBatchBaseline& baseline, ZAXBatchDocumentResult& document) {
  int left = 0;
  std::vector<ZAXBatchViolation> kept;
  for (ZAXBatchViolation& v : document.violations) {
    if (baseline.fingerprints.count(ZAXBatchFingerprint(document.path, v)) == 0) {
      kept.push_back(std::move(v));
      continue;
    }
    // Counts corrected violations too, so the answer can exceed the drop in `remaining`. With
    // three baselined violations of one code, one of them corrected, and `remaining` 2, the answer
    // is 3, `remaining` becomes 0 and the code's row goes.
    ++left;
    if (v.corrected) continue;
    for (auto& [code, count] : document.remainingByCode) {
      if (code == v.code && count > 0) {
        --count;
        --document.remaining;
        break;
      }
    }
  }
  document.violations = std::move(kept);
  // A code none of whose findings is left is no row of the summary.
  std::erase_if(document.remainingByCode,
                [](const std::pair<std::string, int>& entry) { return entry.second <= 0; });
  return left;
}

int ZAXBatchBaselineApply(const ZAXBatchBaseline& baseline, std::vector<ZAXBatchDocumentResult>& documents) {
  int left = 0;
  for (ZAXBatchDocumentResult& document : documents) left += ZAXBatchBaselineApplyTo(baseline, document);
  return left;
}
