// SARIF log and HTML page of a batch run.
#include "ZAXBatchOutputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "CheckRepStaticInfo.h"
#include "ZAXCheckReport.h"
#include "ZAXJsonStream.h"
#include "ZAXThreads.h"

namespace {

// `text` percent-encoded for a URI path: letters, digits, "/._-~" stay as they are.
std::string UriPath(const std::string& text) {
  std::string uri;
  for (unsigned char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '.' || c == '_' || c == '-' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      static const char* digits = "0123456789ABCDEF";
      uri += '%';
      uri += digits[c >> 4];
      uri += digits[c & 15];
    }
  }
  return uri;
}

std::filesystem::path Absolute(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  return absolute.lexically_normal();
}

// `path` made absolute against the folder `current` (what std::filesystem::absolute does against the
// current folder, without asking the system for it each time), lexically normalised.
std::filesystem::path AbsoluteFrom(const std::filesystem::path& current, const std::string& path) {
  if (path.empty()) return Absolute(path);
  const std::filesystem::path given(path);
  return (given.is_absolute() ? given : current / given).lexically_normal();
}

// The folder that every processed document (`files`, absolute and normalised) lies in: the current
// folder `current` when it holds them all, else their deepest common folder.
std::filesystem::path RunRoot(const std::filesystem::path& current,
                              const std::vector<std::filesystem::path>& files) {
  std::filesystem::path root = current.lexically_normal();
  auto under = [](const std::filesystem::path& folder, const std::filesystem::path& file) {
    // Quick and exact when it holds: normalised absolute paths, the folder's components first.
    const std::string& f = folder.native();
    const std::string& p = file.native();
    if (!f.empty() && f.back() != '/' && p.size() > f.size() + 1 && p.compare(0, f.size(), f) == 0 &&
        p[f.size()] == '/')
      return true;
    const std::filesystem::path relative = file.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
  };
  for (const std::filesystem::path& file : files) {
    while (!under(root, file) && root.has_relative_path()) root = root.parent_path();
  }
  return root;
}

std::vector<std::string> SplitKeywords(const std::string& entry) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= entry.size()) {
    std::size_t comma = entry.find(',', start);
    if (comma == std::string::npos) comma = entry.size();
    if (comma > start) words.push_back(entry.substr(start, comma - start));
    start = comma + 1;
  }
  return words;
}

// A readable identifier of a rule (SARIF's "name"): its title in upper camel case ("Document without a
// title" gives "DocumentWithoutATitle"), never equal to the code.
std::string RuleName(const std::string& code, const std::string& title) {
  std::string name;
  bool upper = true;
  for (unsigned char c : title) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      name += static_cast<char>(upper && c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      upper = false;
    } else {
      upper = true;
    }
  }
  return name.empty() || name == code ? "Rule" + name : name;
}

// The size of the file `path` into `length` (left empty when it is no regular file or cannot be
// examined) and its number of lines (a last line without line feed counts; 0 when it cannot be read).
long SizeAndLines(const std::string& path, std::optional<std::uintmax_t>& length) {
  struct stat info;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
      length = static_cast<std::uintmax_t>(info.st_size);
    return 0;
  }
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) length = static_cast<std::uintmax_t>(info.st_size);
  long lines = 0;
  int last = '\n';
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    lines += static_cast<long>(std::count(buffer, buffer + n, '\n'));
    last = static_cast<unsigned char>(buffer[n - 1]);
  }
  ::close(fd);
  return lines + (last != '\n' ? 1 : 0);
}

// Writes the driver's rule of `code`: catalogue facts, the implementing rule's texts, the documentation
// link. Keys in sorted order, as the tree this replaces (nlohmann::json, a sorted map) had them.
void SarifRule(ZAXJsonStream& out, const std::string& code, const ZAXBatchRuleText* text,
               const std::string& link, CheckRepStaticInfo& catalogue) {
  int severity = 0;
  int tarvin5 = 0;
  ZAXUnicodeString domain;
  ZAXListValZAXUnicodeString keywords;
  catalogue.GetInfo(ZAXUnicodeString(code), severity, domain, tarvin5, keywords);
  const std::string domainText = domain.ConvertToChar();
  const std::string title = text != nullptr ? text->title : domainText + " rule " + code;
  std::string full = text != nullptr && !text->description.empty()
                         ? text->description
                         : "Error code " + code + " of the domain " + domainText + ", severity " +
                               std::to_string(severity) + ".";
  std::string help = full;
  std::string markdown = "**" + code + "**: " + full;
  if (!link.empty()) {
    help += " Documentation: " + link;
    markdown += " [Documentation](" + link + ")";
  }
  out.BeginObject();
  out.Key("defaultConfiguration");
  out.BeginObject();
  out.Field("level", ZAXBatchSarifLevel(severity));
  out.EndObject();
  out.Key("fullDescription");
  out.BeginObject();
  out.Field("text", full);
  out.EndObject();
  out.Key("help");
  out.BeginObject();
  out.Field("markdown", markdown);
  out.Field("text", help);
  out.EndObject();
  if (!link.empty()) out.Field("helpUri", link);
  out.Field("id", code);
  out.Field("name", RuleName(code, title));
  out.Key("properties");
  out.BeginObject();
  out.Field("domain", domainText);
  out.Field("fixable", text != nullptr && text->fixable);
  out.Field("severity", severity);
  out.Field("severityWord", ZAXBatchSeverityWord(severity));
  out.Key("tags");
  out.BeginArray();
  for (const std::string& tag : SplitKeywords(keywords.Size() > 0 ? keywords[1].ConvertToChar() : ""))
    out.String(tag);
  out.EndArray();
  out.EndObject();
  out.Key("shortDescription");
  out.BeginObject();
  out.Field("text", title);
  out.EndObject();
  out.EndObject();
}

// `{"index": artifactIndex (when >= 0), "uri": uri, "uriBaseId": "ROOT"}`.
void ArtifactLocation(ZAXJsonStream& out, const std::string& uri, int artifactIndex) {
  out.BeginObject();
  if (artifactIndex >= 0) out.Field("index", artifactIndex);
  out.Field("uri", uri);
  out.Field("uriBaseId", "ROOT");
  out.EndObject();
}

// What a document's results share: its path, fingerprint input, URI, artifact and line count (the
// region of a document-level finding is the whole file).
struct SarifDocument {
  const ZAXBatchDocumentResult* document = nullptr;
  std::string normalPath;
  std::string uri;
  int artifactIndex = 0;
  long lineCount = 0;
};

// The one location of a result: where in the file, and which object (or the document itself).
void SarifLocation(ZAXJsonStream& out, const ZAXBatchViolation& v, const SarifDocument& d) {
  out.BeginObject();
  out.Key("logicalLocations");
  out.BeginArray();
  out.BeginObject();
  out.Field("kind", v.documentLevel ? "module" : "object");
  out.Field("name", v.documentLevel ? d.document->path : v.objectName);
  out.EndObject();
  out.EndArray();
  out.Key("physicalLocation");
  out.BeginObject();
  out.Key("artifactLocation");
  ArtifactLocation(out, d.uri, d.artifactIndex);
  if (v.line > 0) {
    out.Key("region");
    out.BeginObject();
    if (v.column > 0) out.Field("startColumn", v.column);
    out.Field("startLine", v.line);
    out.EndObject();
  } else if (v.documentLevel && d.lineCount > 0) {
    out.Key("region");
    out.BeginObject();
    out.Field("endLine", d.lineCount);
    out.Field("startLine", 1);
    out.EndObject();
  }
  out.EndObject();
  out.EndObject();
}

// Writes one result of the log (keys sorted, as SarifRule).
void SarifResult(ZAXJsonStream& out, const ZAXBatchViolation& v, const SarifDocument& d, int ruleIndex) {
  out.BeginObject();
  // A violation that the clean repaired is no longer a failure: a "pass" result, whose level is "none".
  if (v.corrected) out.Field("kind", "pass");
  out.Field("level", v.corrected ? "none" : ZAXBatchSarifLevel(v.severity));
  out.Key("locations");
  out.BeginArray();
  SarifLocation(out, v, d);
  out.EndArray();
  out.Key("message");
  out.BeginObject();
  out.Field("text", v.message);
  out.EndObject();
  out.Key("partialFingerprints");
  out.BeginObject();
  out.Field("zaxFinding/v1", ZAXBatchFingerprintOfNormal(d.normalPath, v));
  out.EndObject();
  out.Key("properties");
  out.BeginObject();
  out.Field("corrected", v.corrected);
  out.Field("fixable", v.fixable);
  out.Field("severity", static_cast<int>(v.severity));
  out.Field("severityWord", ZAXBatchSeverityWord(v.severity));
  out.Field("shortMessage", v.shortMessage);
  out.EndObject();
  out.Field("ruleId", v.code);
  if (ruleIndex >= 0) out.Field("ruleIndex", ruleIndex);
  out.EndObject();
}

}  // namespace

const char* ZAXBatchSarifLevel(int severity) {
  if (severity <= 0) return "note";
  if (severity == 1) return "warning";
  return "error";
}

const char* ZAXBatchSeverityWord(int severity) {
  static const char* const kWords[] = {"info", "warning", "error", "critical"};
  return kWords[severity < 0 ? 0 : (severity > 3 ? 3 : severity)];
}

std::string ZAXBatchNormalPath(const std::string& document) {
  return std::filesystem::path(document).lexically_normal().generic_string();
}

std::string ZAXBatchFingerprintOfNormal(const std::string& path, const ZAXBatchViolation& v) {
  // FNV-1a 64 of code, 0x1f, path, 0x1f, object name (none for a document-level finding): stable
  // across runs and machines.
  std::uint64_t hash = 1469598103934665603ULL;
  auto add = [&hash](std::string_view bytes) {
    for (const unsigned char c : bytes) {
      hash ^= c;
      hash *= 1099511628211ULL;
    }
  };
  add(v.code);
  add("\x1f");
  add(path);
  add("\x1f");
  if (!v.documentLevel) add(v.objectName);
  static const char* const kHex = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) text[static_cast<std::size_t>(i)] = kHex[hash & 15];
  return text;
}

std::string ZAXBatchFingerprint(const std::string& document, const ZAXBatchViolation& v) {
  // The path as given, normalised ("./a/../b" and "b" are one document).
  return ZAXBatchFingerprintOfNormal(ZAXBatchNormalPath(document), v);
}

namespace {

// Writes the tool's notification that `document` could not be read.
void SarifNotification(ZAXJsonStream& out, const ZAXBatchDocumentResult& document, const std::string& uri) {
  out.BeginObject();
  out.Field("level", "error");
  out.Key("locations");
  out.BeginArray();
  out.BeginObject();
  out.Key("physicalLocation");
  out.BeginObject();
  out.Key("artifactLocation");
  ArtifactLocation(out, uri, -1);
  out.EndObject();
  out.EndObject();
  out.EndArray();
  out.Key("message");
  out.BeginObject();
  out.Field("text", "cannot read '" + document.path + "': " + document.error);
  out.EndObject();
  out.EndObject();
}

// The documents of the log: URI relative to `root`, artifact index (-1 for an unreadable one, which
// has none), size and line count, read from the files on up to 8 threads.
std::vector<SarifDocument> SarifDocuments(const std::vector<ZAXBatchDocumentResult>& documents,
                                          std::filesystem::path& root,
                                          std::vector<std::optional<std::uintmax_t>>& lengths) {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  std::vector<std::filesystem::path> files(documents.size());
  ZAXBatchForEachOnThreads(documents.size(),
                           [&](std::size_t i) { files[i] = AbsoluteFrom(current, documents[i].path); });
  root = RunRoot(current, files);
  std::vector<SarifDocument> out(documents.size());
  lengths.assign(documents.size(), std::nullopt);
  int artifacts = 0;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    out[i].document = &documents[i];
    out[i].artifactIndex = documents[i].error.empty() ? artifacts++ : -1;
  }
  ZAXBatchForEachOnThreads(documents.size(), [&](std::size_t i) {
    SarifDocument& d = out[i];
    d.uri = UriPath(files[i].lexically_relative(root).string());
    if (d.artifactIndex < 0) return;
    d.normalPath = ZAXBatchNormalPath(documents[i].path);
    d.lineCount = SizeAndLines(documents[i].path, lengths[i]);
  });
  return out;
}

// The driver's rules: `ruleCodes` with their links (from a report configured like the run's).
void SarifRules(ZAXJsonStream& out, const std::vector<std::string>& ruleCodes,
                const std::vector<ZAXBatchRuleText>& texts, const ZAXBatchSettings& settings) {
  std::vector<std::string> links;
  {
    ZAXCheckReport report(nullptr, 1, 0);
    report.SetDocPath(ZAXUnicodeString(settings.basicDocPath), ZAXUnicodeString(settings.docPath));
    for (const std::string& code : ruleCodes) {
      links.emplace_back(report.GetAbsoluteErrorLink(ZAXUnicodeString(code)).ConvertToChar());
    }
  }
  CheckRepStaticInfo catalogue;
  out.BeginArray();
  for (std::size_t i = 0; i < ruleCodes.size(); ++i) {
    const ZAXBatchRuleText* text = nullptr;
    for (const ZAXBatchRuleText& t : texts) {
      if (t.code == ruleCodes[i]) text = &t;
    }
    SarifRule(out, ruleCodes[i], text, links[i], catalogue);
  }
  out.EndArray();
}

}  // namespace

std::string ZAXBatchSarif(const std::vector<ZAXBatchDocumentResult>& documents,
                          const std::vector<std::string>& ruleCodes,
                          const std::vector<ZAXBatchRuleText>& texts, const ZAXBatchSettings& settings,
                          int exitCode) {
  return ZAXJoinChunks(ZAXBatchSarifChunks(documents, ruleCodes, texts, settings, exitCode));
}

std::vector<std::string> ZAXBatchSarifChunks(const std::vector<ZAXBatchDocumentResult>& documents,
                                             const std::vector<std::string>& ruleCodes,
                                             const std::vector<ZAXBatchRuleText>& texts,
                                             const ZAXBatchSettings& settings, int exitCode) {
  // Written as it is produced (ZAXJsonStream); keys of every object in sorted order.
  std::filesystem::path root;
  std::vector<std::optional<std::uintmax_t>> lengths;
  const std::vector<SarifDocument> docs = SarifDocuments(documents, root, lengths);
  std::string rootUri = "file://" + UriPath(root.string());
  if (rootUri.back() != '/') rootUri += '/';
  std::unordered_map<std::string, int> ruleIndex;
  for (std::size_t i = ruleCodes.size(); i-- > 0;) ruleIndex[ruleCodes[i]] = static_cast<int>(i);
  std::vector<std::string> chunks;
  ZAXJsonStream out(chunks, 2);
  out.BeginObject();
  out.Field("$schema", "https://json.schemastore.org/sarif-2.1.0.json");
  out.Key("runs");
  out.BeginArray();
  out.BeginObject();
  out.Key("artifacts");
  out.BeginArray();
  out.Items(docs.size(), [&](ZAXJsonStream& part, std::size_t i) {
    if (docs[i].artifactIndex < 0) return;
    part.BeginObject();
    if (lengths[i]) {
      part.Key("length");
      part.UInt(*lengths[i]);
    }
    part.Key("location");
    ArtifactLocation(part, docs[i].uri, -1);
    part.Key("roles");
    part.BeginArray();
    part.String("analysisTarget");
    part.EndArray();
    part.EndObject();
  });
  out.EndArray();
  out.Field("columnKind", "unicodeCodePoints");
  out.Key("invocations");
  out.BeginArray();
  out.BeginObject();
  out.Field("executionSuccessful", exitCode != 2);
  out.Field("exitCode", exitCode);
  bool anyUnreadable = false;
  for (const SarifDocument& d : docs) anyUnreadable = anyUnreadable || d.artifactIndex < 0;
  if (anyUnreadable) {
    out.Key("toolExecutionNotifications");
    out.BeginArray();
    for (const SarifDocument& d : docs) {
      if (d.artifactIndex < 0) SarifNotification(out, *d.document, d.uri);
    }
    out.EndArray();
  }
  out.EndObject();
  out.EndArray();
  out.Key("originalUriBaseIds");
  out.BeginObject();
  out.Key("ROOT");
  out.BeginObject();
  out.Field("uri", rootUri);
  out.EndObject();
  out.EndObject();
  out.Key("results");
  out.BeginArray();
  out.Items(docs.size(), [&](ZAXJsonStream& part, std::size_t i) {
    const SarifDocument& d = docs[i];
    if (d.artifactIndex < 0) return;
    for (const ZAXBatchViolation& v : d.document->violations) {
      const auto found = ruleIndex.find(v.code);
      SarifResult(part, v, d, found != ruleIndex.end() ? found->second : -1);
    }
  });
  out.EndArray();
  out.Key("tool");
  out.BeginObject();
  out.Key("driver");
  out.BeginObject();
  out.Field("informationUri", "https://zaxclnbase.example/zaxbatchclean");
  out.Field("name", "zaxbatchclean");
  out.Key("rules");
  SarifRules(out, ruleCodes, texts, settings);
  out.Field("version", ZAX_BATCH_TOOL_VERSION);
  out.EndObject();
  out.EndObject();
  out.EndObject();
  out.EndArray();
  out.Field("version", "2.1.0");
  out.EndObject();
  chunks.back() += '\n';
  return chunks;
}

std::string ZAXBatchHtmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}
