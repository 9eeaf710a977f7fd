// The baseline file of the batch tool and the atomic write it shares with the cache.
#include "ZAXBatchBaseline.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ZAXBatchOutputs.h"

namespace {

// Makes the folder entry of a renamed file durable; best effort (the rename already happened).
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool ZAXBatchWriteAtomically(const std::string& path, const std::string& text, std::string& error,
                             bool durable) {
  const std::filesystem::path target(path);
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  std::string temporary =
      (std::filesystem::path(folder) / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  const bool written = WriteAll(fd, text);
  const int writeErrno = errno;
  const bool synced = written && (!durable || fsync(fd) == 0);
  const int syncErrno = errno;
  const bool closed = close(fd) == 0;
  if (!written || !synced || !closed) {
    error = "cannot write '" + path + "': " + std::strerror(!written ? writeErrno : syncErrno);
    (void)unlink(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    (void)unlink(temporary.c_str());
    return false;
  }
  if (durable) SyncFolder(folder);
  return true;
}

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
  const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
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

std::string ZAXBatchBaselineText(const std::vector<ZAXBatchDocumentResult>& documents) {
  const nlohmann::json json = {{"schema", kZAXBatchBaselineSchema},
                               {"version", kZAXBatchBaselineVersion},
                               {"findings", FindingsOf(documents)}};
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

int ZAXBatchBaselineWrite(const std::string& path, const std::vector<ZAXBatchDocumentResult>& documents,
                          std::string& error) {
  // A link is followed (its target replaced, the link kept); anything but a regular file is refused,
  // so that a baseline named /dev/full or a pipe is never replaced by a file.
  std::error_code status;
  std::string target = path;
  if (std::filesystem::is_symlink(path, status)) {
    target = std::filesystem::weakly_canonical(path, status).string();
    if (status) {
      error = "cannot write baseline '" + path + "': " + status.message();
      return -1;
    }
  }
  if (std::filesystem::exists(target, status) && !std::filesystem::is_regular_file(target, status)) {
    error = "cannot write baseline '" + path + "': not a regular file";
    return -1;
  }
  if (!ZAXBatchWriteAtomically(target, ZAXBatchBaselineText(documents), error)) return -1;
  int recorded = 0;
  for (const ZAXBatchDocumentResult& document : documents) {
    if (!document.error.empty()) continue;
    for (const ZAXBatchViolation& v : document.violations) recorded += v.corrected ? 0 : 1;
  }
  return recorded;
}

int ZAXBatchBaselineApplyTo(const ZAXBatchBaseline& baseline, ZAXBatchDocumentResult& document) {
  int left = 0;
  std::vector<ZAXBatchViolation> kept;
  for (ZAXBatchViolation& v : document.violations) {
    if (baseline.fingerprints.count(ZAXBatchFingerprint(document.path, v)) == 0) {
      kept.push_back(std::move(v));
      continue;
    }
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
