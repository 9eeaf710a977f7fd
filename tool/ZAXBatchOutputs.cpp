// SARIF log and HTML page of a batch run.
#include "ZAXBatchOutputs.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "CheckRepStaticInfo.h"
#include "ZAXCheckReport.h"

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

// The folder that every processed document lies in: the current folder when it holds them all, else
// their deepest common folder.
std::filesystem::path RunRoot(const std::vector<ZAXBatchDocumentResult>& documents) {
  std::error_code error;
  std::filesystem::path root = std::filesystem::current_path(error).lexically_normal();
  auto under = [](const std::filesystem::path& folder, const std::filesystem::path& file) {
    const std::filesystem::path relative = file.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
  };
  for (const ZAXBatchDocumentResult& document : documents) {
    const std::filesystem::path file = Absolute(document.path);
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

// Number of lines of the file `path` (a last line without line feed counts); 0 when it cannot be read.
long LineCount(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  long lines = 0;
  int last = '\n';
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    for (std::size_t i = 0; i < n; ++i) lines += buffer[i] == '\n' ? 1 : 0;
    last = static_cast<unsigned char>(buffer[n - 1]);
  }
  std::fclose(file);
  return lines + (last != '\n' ? 1 : 0);
}

// The driver's rule of `code`: catalogue facts, the implementing rule's texts, the documentation link.
nlohmann::json SarifRule(const std::string& code, const ZAXBatchRuleText* text, const std::string& link,
                         CheckRepStaticInfo& catalogue) {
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
  nlohmann::json rule = {{"id", code},
                         {"name", RuleName(code, title)},
                         {"shortDescription", {{"text", title}}},
                         {"fullDescription", {{"text", full}}},
                         {"help", {{"text", help}, {"markdown", markdown}}},
                         {"defaultConfiguration", {{"level", ZAXBatchSarifLevel(severity)}}},
                         {"properties",
                          {{"severity", severity},
                           {"severityWord", ZAXBatchSeverityWord(severity)},
                           {"domain", domainText},
                           {"fixable", text != nullptr && text->fixable},
                           {"tags", SplitKeywords(keywords.Size() > 0 ? keywords[1].ConvertToChar() : "")}}}};
  if (!link.empty()) rule["helpUri"] = link;
  return rule;
}

// One result of the log; `artifactIndex` names the document's artifact.
// `lineCount` is the document's number of lines: the region of a document-level finding is the whole file.
nlohmann::json SarifResult(const ZAXBatchViolation& v, const ZAXBatchDocumentResult& document,
                           const std::string& uri, int artifactIndex, int ruleIndex, long lineCount) {
  using nlohmann::json;
  json physical = {{"artifactLocation", {{"uri", uri}, {"uriBaseId", "ROOT"}, {"index", artifactIndex}}}};
  if (v.line > 0) {
    physical["region"] = {{"startLine", v.line}};
    if (v.column > 0) physical["region"]["startColumn"] = v.column;
  } else if (v.documentLevel && lineCount > 0) {
    physical["region"] = {{"startLine", 1}, {"endLine", lineCount}};
  }
  json location = {{"physicalLocation", physical}};
  if (v.documentLevel) {
    location["logicalLocations"] = json::array({{{"name", document.path}, {"kind", "module"}}});
  } else {
    location["logicalLocations"] = json::array({{{"name", v.objectName}, {"kind", "object"}}});
  }
  json result = {{"ruleId", v.code},
                 {"message", {{"text", v.message}}},
                 {"locations", json::array({location})},
                 {"partialFingerprints", {{"zaxFinding/v1", ZAXBatchFingerprint(document.path, v)}}},
                 {"properties",
                  {{"shortMessage", v.shortMessage},
                   {"severity", v.severity},
                   {"severityWord", ZAXBatchSeverityWord(v.severity)},
                   {"fixable", v.fixable},
                   {"corrected", v.corrected}}}};
  // A violation that the clean repaired is no longer a failure: a "pass" result, whose level is "none".
  if (v.corrected) {
    result["kind"] = "pass";
    result["level"] = "none";
  } else {
    result["level"] = ZAXBatchSarifLevel(v.severity);
  }
  if (ruleIndex >= 0) result["ruleIndex"] = ruleIndex;
  return result;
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

std::string ZAXBatchFingerprint(const std::string& document, const ZAXBatchViolation& v) {
  // The path as given, normalised ("./a/../b" and "b" are one document).
  const std::string path = std::filesystem::path(document).lexically_normal().generic_string();
  const std::string key = v.code + "\x1f" + path + "\x1f" + (v.documentLevel ? "" : v.objectName);
  std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a 64: stable across runs and machines
  for (unsigned char c : key) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string ZAXBatchSarif(const std::vector<ZAXBatchDocumentResult>& documents,
                          const std::vector<std::string>& ruleCodes,
                          const std::vector<ZAXBatchRuleText>& texts, const ZAXBatchSettings& settings,
                          int exitCode) {
  using nlohmann::json;
  // Links of the codes come from a report configured like the run's.
  std::vector<std::string> links;
  {
    ZAXCheckReport report(nullptr, 1, 0);
    report.SetDocPath(ZAXUnicodeString(settings.basicDocPath), ZAXUnicodeString(settings.docPath));
    for (const std::string& code : ruleCodes) {
      links.emplace_back(report.GetAbsoluteErrorLink(ZAXUnicodeString(code)).ConvertToChar());
    }
  }
  CheckRepStaticInfo catalogue;
  json rules = json::array();
  for (std::size_t i = 0; i < ruleCodes.size(); ++i) {
    const ZAXBatchRuleText* text = nullptr;
    for (const ZAXBatchRuleText& t : texts) {
      if (t.code == ruleCodes[i]) text = &t;
    }
    rules.push_back(SarifRule(ruleCodes[i], text, links[i], catalogue));
  }
  const std::filesystem::path root = RunRoot(documents);
  std::string rootUri = "file://" + UriPath(root.string());
  if (rootUri.back() != '/') rootUri += '/';
  json artifacts = json::array();
  json results = json::array();
  json notifications = json::array();
  for (const ZAXBatchDocumentResult& document : documents) {
    const std::string uri = UriPath(Absolute(document.path).lexically_relative(root).string());
    if (!document.error.empty()) {
      notifications.push_back(
          {{"level", "error"},
           {"message", {{"text", "cannot read '" + document.path + "': " + document.error}}},
           {"locations", json::array({{{"physicalLocation",
                                        {{"artifactLocation", {{"uri", uri}, {"uriBaseId", "ROOT"}}}}}}})}});
      continue;
    }
    const int artifactIndex = static_cast<int>(artifacts.size());
    std::error_code error;
    const auto length = std::filesystem::file_size(document.path, error);
    json artifact = {{"location", {{"uri", uri}, {"uriBaseId", "ROOT"}}},
                     {"roles", json::array({"analysisTarget"})}};
    if (!error) artifact["length"] = length;
    artifacts.push_back(artifact);
    const long lineCount = LineCount(document.path);
    for (const ZAXBatchViolation& v : document.violations) {
      const auto found = std::find(ruleCodes.begin(), ruleCodes.end(), v.code);
      const int ruleIndex = found != ruleCodes.end() ? static_cast<int>(found - ruleCodes.begin()) : -1;
      results.push_back(SarifResult(v, document, uri, artifactIndex, ruleIndex, lineCount));
    }
  }
  json invocation = {{"executionSuccessful", exitCode != 2}, {"exitCode", exitCode}};
  if (!notifications.empty()) invocation["toolExecutionNotifications"] = notifications;
  json run = {{"tool",
               {{"driver",
                 {{"name", "zaxbatchclean"},
                  {"version", ZAX_BATCH_TOOL_VERSION},
                  {"informationUri", "https://zaxclnbase.example/zaxbatchclean"},
                  {"rules", rules}}}}},
              {"invocations", json::array({invocation})},
              {"originalUriBaseIds", {{"ROOT", {{"uri", rootUri}}}}},
              {"columnKind", "unicodeCodePoints"},
              {"artifacts", artifacts},
              {"results", results}};
  json log = {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
              {"version", "2.1.0"},
              {"runs", json::array({run})}};
  return log.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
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
