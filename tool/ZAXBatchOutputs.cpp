// SARIF log and HTML page of a batch run.
#include "ZAXBatchOutputs.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "CheckRepStaticInfo.h"
#include "ZAXCheckReport.h"

namespace {

std::string FileUri(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  std::string uri = "file://";
  for (unsigned char c : absolute.lexically_normal().string()) {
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

}  // namespace

const char* ZAXBatchSarifLevel(int severity) {
  if (severity <= 0) return "note";
  if (severity == 1) return "warning";
  return "error";
}

std::string ZAXBatchSarif(const std::vector<ZAXBatchDocumentResult>& documents,
                          const std::vector<std::string>& activeCodes, const ZAXBatchSettings& settings,
                          int exitCode) {
  using nlohmann::json;
  // Links of the codes come from a report configured like the run's.
  std::vector<std::string> links;
  {
    ZAXCheckReport report(nullptr, 1, 0);
    report.SetDocPath(ZAXUnicodeString(settings.basicDocPath), ZAXUnicodeString(settings.docPath));
    for (const std::string& code : activeCodes) {
      links.emplace_back(report.GetAbsoluteErrorLink(ZAXUnicodeString(code)).ConvertToChar());
    }
  }
  CheckRepStaticInfo catalogue;
  json rules = json::array();
  std::vector<std::string> ruleIds;
  for (std::size_t i = 0; i < activeCodes.size(); ++i) {
    int severity = 0;
    int tarvin5 = 0;
    ZAXUnicodeString domain;
    ZAXListValZAXUnicodeString keywords;
    catalogue.GetInfo(ZAXUnicodeString(activeCodes[i]), severity, domain, tarvin5, keywords);
    json rule = {
        {"id", activeCodes[i]},
        {"shortDescription", {{"text", std::string(domain.ConvertToChar()) + " rule " + activeCodes[i]}}},
        {"defaultConfiguration", {{"level", ZAXBatchSarifLevel(severity)}}},
        {"properties",
         {{"severity", severity},
          {"domain", domain.ConvertToChar()},
          {"keywords", SplitKeywords(keywords.Size() > 0 ? keywords[1].ConvertToChar() : "")}}}};
    if (!links[i].empty()) rule["helpUri"] = links[i];
    rules.push_back(rule);
    ruleIds.push_back(activeCodes[i]);
  }
  json artifacts = json::array();
  json results = json::array();
  for (const ZAXBatchDocumentResult& document : documents) {
    if (!document.error.empty()) continue;
    const int artifactIndex = static_cast<int>(artifacts.size());
    artifacts.push_back({{"location", {{"uri", FileUri(document.path)}}}});
    for (const ZAXBatchViolation& v : document.violations) {
      json location = {{"physicalLocation",
                        {{"artifactLocation", {{"uri", FileUri(document.path)}, {"index", artifactIndex}}}}}};
      if (v.documentLevel) {
        location["logicalLocations"] = json::array({{{"name", document.path}, {"kind", "module"}}});
      } else {
        location["logicalLocations"] = json::array({{{"name", v.objectName}, {"kind", "object"}}});
      }
      json result = {{"ruleId", v.code},
                     {"level", ZAXBatchSarifLevel(v.severity)},
                     {"message", {{"text", v.message}}},
                     {"locations", json::array({location})},
                     {"properties",
                      {{"shortMessage", v.shortMessage},
                       {"severity", v.severity},
                       {"fixable", v.fixable},
                       {"corrected", v.corrected}}}};
      const auto found = std::find(ruleIds.begin(), ruleIds.end(), v.code);
      if (found != ruleIds.end()) result["ruleIndex"] = static_cast<int>(found - ruleIds.begin());
      results.push_back(result);
    }
  }
  json log = {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
              {"version", "2.1.0"},
              {"runs", json::array({{{"tool",
                                      {{"driver",
                                        {{"name", "zaxbatchclean"},
                                         {"version", "1.0.0"},
                                         {"informationUri", "https://zaxclnbase.example/zaxbatchclean"},
                                         {"rules", rules}}}}},
                                     {"invocations", json::array({{{"executionSuccessful", exitCode != 2},
                                                                   {"exitCode", exitCode}}})},
                                     {"columnKind", "unicodeCodePoints"},
                                     {"artifacts", artifacts},
                                     {"results", results}}})}};
  return log.dump(2) + "\n";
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

namespace {

// The report fragments one per line. The library has already escaped every value that came from a
// rule, a cleaner or the document, so the fragments are markup as they stand.
std::string Fragments(const std::vector<std::string>& fragments) {
  std::string html;
  for (const std::string& fragment : fragments) html += fragment + "\n";
  return html;
}

}  // namespace

std::string ZAXBatchHtmlPage(const std::vector<ZAXBatchDocumentResult>& documents) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
      "'unsafe-inline'\">\n"
      "<title>Check and clean report</title>\n</head>\n<body>\n<h1>Check and clean report</h1>\n";
  for (const ZAXBatchDocumentResult& document : documents) {
    if (!document.error.empty()) continue;
    page += "<section class=\"zax-document\" data-document=\"" + ZAXBatchHtmlEscape(document.path) +
            "\">\n<h2>" + ZAXBatchHtmlEscape(document.path) + "</h2>\n<div class=\"zax-check\">\n" +
            Fragments(document.checkHtml) + "</div>\n";
    if (!document.cleanHtml.empty()) {
      page += "<div class=\"zax-clean\">\n" + Fragments(document.cleanHtml) + "</div>\n";
    }
    page += "</section>\n";
  }
  return page + "</body>\n</html>\n";
}
