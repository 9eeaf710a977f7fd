// Per-document records of a sharded batch run.
#include "ZAXBatchRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

using nlohmann::json;

nlohmann::json ZAXBatchViolationValue(const ZAXBatchViolation& v) {
  return {{"code", v.code},
          {"severity", v.severity},
          {"fixable", v.fixable},
          {"corrected", v.corrected},
          {"shortMessage", v.shortMessage},
          {"message", v.message},
          {"object", v.objectName},
          {"line", v.line},
          {"column", v.column},
          {"documentLevel", v.documentLevel}};
}

void ZAXBatchViolationFromValue(const nlohmann::json& j, ZAXBatchViolation& v) {
  v.code = j.at("code").get<std::string>();
  v.severity = j.at("severity").get<short>();
  v.fixable = j.at("fixable").get<bool>();
  v.corrected = j.at("corrected").get<bool>();
  v.shortMessage = j.at("shortMessage").get<std::string>();
  v.message = j.at("message").get<std::string>();
  v.objectName = j.at("object").get<std::string>();
  v.line = j.at("line").get<long>();
  v.column = j.at("column").get<long>();
  v.documentLevel = j.at("documentLevel").get<bool>();
}

namespace {

std::string Hex64(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAllTo(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

nlohmann::json ZAXBatchRecordValue(const ZAXBatchRecord& record) {
  const ZAXBatchDocumentResult& r = record.result;
  json violations = json::array();
  for (const ZAXBatchViolation& v : r.violations) violations.push_back(ZAXBatchViolationValue(v));
  json remainingByCode = json::array();
  for (const auto& [code, count] : r.remainingByCode) remainingByCode.push_back({code, count});
  const json j = {{"record", 1},
                  {"position", record.position},
                  {"relativePath", record.relativePath},
                  {"hashBefore", record.hashBefore},
                  {"hashAfter", record.hashAfter},
                  {"complete", record.complete},
                  {"path", r.path},
                  {"module", r.module},
                  {"reportFile", r.reportFile},
                  {"error", r.error},
                  {"saveError", r.saveError},
                  {"violations", violations},
                  {"remaining", r.remaining},
                  {"remainingByCode", remainingByCode},
                  {"guardState", r.guardState},
                  {"checkHtml", r.checkHtml},
                  {"cleanHtml", r.cleanHtml}};
  return j;
}

std::string ZAXBatchRecordToJson(const ZAXBatchRecord& record) {
  return ZAXBatchRecordValue(record).dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

bool ZAXBatchRecordFromJson(const std::string& text, ZAXBatchRecord& record, std::string& error) {
  const json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return false;
  }
  try {
    if (j.at("record").get<int>() != 1) {
      error = "record version " + j.at("record").dump() + " is not 1";
      return false;
    }
    ZAXBatchRecord out;
    out.position = j.at("position").get<long long>();
    out.relativePath = j.at("relativePath").get<std::string>();
    out.hashBefore = j.at("hashBefore").get<std::string>();
    out.hashAfter = j.at("hashAfter").get<std::string>();
    out.complete = j.at("complete").get<bool>();
    ZAXBatchDocumentResult& r = out.result;
    r.path = j.at("path").get<std::string>();
    r.module = j.at("module").get<std::string>();
    r.reportFile = j.at("reportFile").get<std::string>();
    r.error = j.at("error").get<std::string>();
    r.saveError = j.at("saveError").get<std::string>();
    for (const json& v : j.at("violations")) ZAXBatchViolationFromValue(v, r.violations.emplace_back());
    r.remaining = j.at("remaining").get<int>();
    for (const json& entry : j.at("remainingByCode")) {
      r.remainingByCode.emplace_back(entry.at(0).get<std::string>(), entry.at(1).get<int>());
    }
    r.guardState = j.at("guardState").get<int>();
    r.checkHtml = j.at("checkHtml").get<std::vector<std::string>>();
    r.cleanHtml = j.at("cleanHtml").get<std::vector<std::string>>();
    record = std::move(out);
  } catch (const json::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

std::string ZAXBatchHashText(std::string_view bytes) {
  return Hex64(XXH3_64bits(bytes.data(), bytes.size()));
}

bool ZAXBatchHashFile(const std::string& path, std::string& hex, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  XXH3_state_t state;
  XXH3_64bits_reset(&state);
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = path + ": " + std::strerror(errno);
      ok = false;
    }
    if (n <= 0) break;
    XXH3_64bits_update(&state, buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (ok) hex = Hex64(XXH3_64bits_digest(&state));
  return ok;
}

bool ZAXBatchReadFile(const std::string& path, std::string& text, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  text.clear();
  char buffer[1 << 14];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  if (!ok) error = path + ": read error";
  return ok;
}

bool ZAXBatchWriteFileAtomically(const std::string& given, const std::string& text, std::string& error,
                                 bool sync) {
  // A symbolic link stays a link: its target is replaced. A device, FIFO or socket (/dev/null,
  // /dev/stdout) is written in place: renaming a file over it would replace the device itself.
  std::string path = given;
  struct stat info;
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char* target = ::realpath(path.c_str(), nullptr);
    if (target != nullptr) {
      path = target;
      std::free(target);
    }
  }
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && WriteAllTo(fd, text);
    const int savedErrno = errno;
    if (fd >= 0) ::close(fd);
    if (!ok) error = given + ": " + std::strerror(savedErrno);
    return ok;
  }
  std::string temporary = path + ".tmp.XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = given + ": " + std::strerror(errno);
    return false;
  }
  temporary = name.data();
  // The mode of the file replaced, or the one a new file gets from the umask as fopen gives it
  // (mkostemp makes it 0600). The umask is read once: reading it means setting it.
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  struct stat old;
  (void)::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~mask));
  const bool written = WriteAllTo(fd, text) && (!sync || ::fsync(fd) == 0);
  const int savedErrno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    error = given + ": " + std::strerror(written && closed ? errno : savedErrno);
    ::unlink(temporary.c_str());
    return false;
  }
  const int folder = sync ? ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (folder >= 0) {
    (void)::fsync(folder);  // the rename is durable once the folder is; a failure here loses nothing
    ::close(folder);
  }
  return true;
}

bool ZAXBatchSyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::syncfs(fd) == 0;
  ::close(fd);
  return ok;
}
