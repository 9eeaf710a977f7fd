// The HTML page of a batch run: overview, charts, legend and one folding section per document.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "CheckRepStaticInfo.h"
#include "ZAXBatchOutputs.h"
#include "ZAXCheckReport.h"

namespace {

// Colours of the severities 0..3 (info, warning, error, critical), shared by rows, bars and legend.
constexpr const char* kSeverityColours[] = {"#2563eb", "#d97706", "#dc2626", "#7f1d1d"};

int Clamped(int severity) { return severity < 0 ? 0 : (severity > 3 ? 3 : severity); }

struct Overview {
  int documents = 0;
  int unreadable = 0;
  int found = 0;
  int fixable = 0;
  int corrected = 0;
  int remaining = 0;
  int bySeverity[4] = {0, 0, 0, 0};
};

Overview Count(const std::vector<ZAXBatchDocumentResult>& documents) {
  Overview o;
  for (const ZAXBatchDocumentResult& document : documents) {
    if (!document.error.empty()) {
      ++o.unreadable;
      continue;
    }
    ++o.documents;
    o.remaining += document.remaining;
    for (const ZAXBatchViolation& v : document.violations) {
      ++o.found;
      o.fixable += v.fixable ? 1 : 0;
      o.corrected += v.corrected ? 1 : 0;
      ++o.bySeverity[Clamped(v.severity)];
    }
  }
  return o;
}

std::string Figure(const char* name, const char* label, int value) {
  return "<div class=\"figure\"><span class=\"value\" data-figure=\"" + std::string(name) + "\">" +
         std::to_string(value) + "</span><span class=\"label\">" + label + "</span></div>\n";
}

std::string OverviewSection(const Overview& o) {
  std::string html =
      "<section id=\"overview\" class=\"zax-overview\">\n<h2>Overview</h2>\n<div class=\"figures\">\n";
  html += Figure("documents", "documents", o.documents);
  html += Figure("found", "findings", o.found);
  html += Figure("fixable", "fixable", o.fixable);
  html += Figure("corrected", "corrected", o.corrected);
  html += Figure("remaining", "remaining", o.remaining);
  if (o.unreadable > 0) html += Figure("unreadable", "not readable", o.unreadable);
  html += "</div>\n<div class=\"figures severities\">\n";
  for (int s = 0; s <= 3; ++s) {
    html += "<div class=\"figure\"><span class=\"value sev-" + std::to_string(s) + "\" data-severity=\"" +
            std::to_string(s) + "\">" + std::to_string(o.bySeverity[s]) + "</span><span class=\"label\">" +
            ZAXBatchSeverityWord(s) + "</span></div>\n";
  }
  return html + "</div>\n</section>\n";
}

struct Bar {
  std::string key;
  int count = 0;
  int severity = 0;  // colour of the bar: the highest severity among its findings
};

// A horizontal bar chart as inline SVG: one group per bar, carrying its key and count as data attributes.
std::string BarChart(const char* id, const char* title, const char* keyName, const std::vector<Bar>& bars) {
  int most = 1;
  for (const Bar& bar : bars) most = std::max(most, bar.count);
  const int rowHeight = 22;
  const int height = rowHeight * static_cast<int>(bars.size()) + 10;
  std::string svg =
      "<figure class=\"zax-chart\" id=\"" + std::string(id) + "\">\n<figcaption>" + title +
      "</figcaption>\n<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"640\" height=\"" +
      std::to_string(height) + "\" viewBox=\"0 0 640 " + std::to_string(height) + "\">\n<title>" + title +
      "</title>\n";
  int y = 5;
  for (const Bar& bar : bars) {
    const int width = std::max(2, bar.count * 400 / most);
    const std::string key = ZAXBatchHtmlEscape(bar.key);
    svg += "<g class=\"bar\" data-" + std::string(keyName) + "=\"" + key + "\" data-count=\"" +
           std::to_string(bar.count) + "\">";
    svg += "<text x=\"0\" y=\"" + std::to_string(y + 15) + "\" font-size=\"13\">" + key + "</text>";
    svg += "<rect x=\"180\" y=\"" + std::to_string(y + 2) + "\" width=\"" + std::to_string(width) +
           "\" height=\"16\" fill=\"" + kSeverityColours[Clamped(bar.severity)] + "\"></rect>";
    svg += "<text x=\"" + std::to_string(186 + width) + "\" y=\"" + std::to_string(y + 15) +
           "\" font-size=\"13\">" + std::to_string(bar.count) + "</text></g>\n";
    y += rowHeight;
  }
  return svg + "</svg>\n</figure>\n";
}

std::string ChartsSection(const std::vector<ZAXBatchDocumentResult>& documents) {
  std::vector<Bar> codes;
  std::vector<Bar> domains;
  CheckRepStaticInfo catalogue;
  std::map<std::string, std::string> domainOf;
  auto add = [](std::vector<Bar>& bars, const std::string& key, int severity) {
    auto found = std::find_if(bars.begin(), bars.end(), [&](const Bar& b) { return b.key == key; });
    if (found == bars.end()) {
      bars.push_back(Bar{key, 0, severity});
      found = bars.end() - 1;
    }
    ++found->count;
    found->severity = std::max(found->severity, severity);
  };
  for (const ZAXBatchDocumentResult& document : documents) {
    for (const ZAXBatchViolation& v : document.violations) {
      auto known = domainOf.find(v.code);
      if (known == domainOf.end()) {
        ZAXUnicodeString domain;
        int level = 0;
        (void)catalogue.GetDomainAndLevelfromError(ZAXUnicodeString(v.code), domain, level);
        known = domainOf.emplace(v.code, domain.ConvertToChar()).first;
      }
      add(codes, v.code, Clamped(v.severity));
      add(domains, known->second.empty() ? "(no domain)" : known->second, Clamped(v.severity));
    }
  }
  if (codes.empty()) return "<section class=\"zax-charts\"><p>No finding.</p></section>\n";
  auto byCount = [](const Bar& a, const Bar& b) {
    return a.count != b.count ? a.count > b.count : a.key < b.key;
  };
  std::sort(codes.begin(), codes.end(), byCount);
  std::sort(domains.begin(), domains.end(), byCount);
  return "<section class=\"zax-charts\">\n<h2>Findings by code and by domain</h2>\n" +
         BarChart("chart-codes", "Findings by code", "code", codes) +
         BarChart("chart-domains", "Findings by domain", "domain", domains) + "</section>\n";
}

std::string Legend() {
  std::string html = "<section class=\"zax-legend\"><h2>Severity</h2><ul>";
  for (int s = 0; s <= 3; ++s) {
    html += "<li><span class=\"swatch\" style=\"background:" + std::string(kSeverityColours[s]) +
            "\"></span>" + std::to_string(s) + " " + ZAXBatchSeverityWord(s) + "</li>";
  }
  return html +
         "<li><span class=\"state corrected\">corrected</span> repaired by the clean</li>"
         "<li><span class=\"state remaining\">remaining</span> still there</li></ul></section>\n";
}

std::string Fragments(const std::vector<std::string>& fragments) {
  std::string html;
  for (const std::string& fragment : fragments) html += fragment + "\n";
  return html;
}

std::string FindingRow(const ZAXBatchViolation& v, const std::string& link, bool cleaned) {
  const int severity = Clamped(v.severity);
  const char* state = v.corrected ? "corrected" : (cleaned || !v.fixable ? "remaining" : "fixable");
  std::string code = ZAXBatchHtmlEscape(v.code);
  if (!link.empty()) code = "<a href=\"" + ZAXBatchHtmlEscape(link) + "\">" + code + "</a>";
  return "<tr class=\"finding sev-" + std::to_string(severity) + " " + state + "\" data-code=\"" +
         ZAXBatchHtmlEscape(v.code) + "\" data-state=\"" + state + "\"><td class=\"sev\">" +
         ZAXBatchSeverityWord(severity) + "</td><td>" + code + "</td><td>" +
         ZAXBatchHtmlEscape(v.documentLevel ? "(document)" : v.objectName) + "</td><td>" +
         ZAXBatchHtmlEscape(v.message) + "</td><td><span class=\"state " + state + "\">" + state +
         "</span></td></tr>\n";
}

std::string DocumentSection(const ZAXBatchDocumentResult& document,
                            const std::map<std::string, std::string>& links, bool cleaned) {
  const std::string path = ZAXBatchHtmlEscape(document.path);
  if (!document.error.empty()) {
    return "<details class=\"zax-document unreadable\" data-document=\"" + path + "\"><summary>" + path +
           ": not processed</summary><p>" + ZAXBatchHtmlEscape(document.error) + "</p></details>\n";
  }
  int corrected = 0;
  for (const ZAXBatchViolation& v : document.violations) corrected += v.corrected ? 1 : 0;
  std::string html = "<details class=\"zax-document\" data-document=\"" + path + "\"" +
                     (document.remaining > 0 ? " open" : "") + "><summary>" + path + ": " +
                     std::to_string(document.violations.size()) + " found, " + std::to_string(corrected) +
                     " corrected, " + std::to_string(document.remaining) + " remaining</summary>\n";
  if (!document.violations.empty()) {
    html +=
        "<table "
        "class=\"zax-findings\"><thead><tr><th>severity</th><th>code</th><th>object</th><th>message</th>"
        "<th>state</th></tr></thead><tbody>\n";
    for (const ZAXBatchViolation& v : document.violations) html += FindingRow(v, links.at(v.code), cleaned);
    html += "</tbody></table>\n";
  }
  html +=
      "<details class=\"zax-library\"><summary>Reports of the library</summary>\n<div "
      "class=\"zax-check\">\n" +
      Fragments(document.checkHtml) + "</div>\n";
  if (!document.cleanHtml.empty())
    html += "<div class=\"zax-clean\">\n" + Fragments(document.cleanHtml) + "</div>\n";
  return html + "</details>\n</details>\n";
}

constexpr const char* kStyle =
    "<style>\n"
    "body{font-family:system-ui,sans-serif;margin:2em;color:#111827;max-width:72em}\n"
    ".figures{display:flex;gap:1em;flex-wrap:wrap;margin:.5em 0}\n"
    ".figure{border:1px solid #e5e7eb;border-radius:8px;padding:.6em 1em;min-width:7em}\n"
    ".figure .value{display:block;font-size:1.8em;font-weight:600}\n"
    ".figure .label{color:#6b7280}\n"
    ".sev-0 .sev,.value.sev-0{color:#2563eb}.sev-1 .sev,.value.sev-1{color:#d97706}\n"
    ".sev-2 .sev,.value.sev-2{color:#dc2626}.sev-3 .sev,.value.sev-3{color:#7f1d1d}\n"
    ".zax-legend ul{list-style:none;display:flex;gap:1.5em;padding:0;flex-wrap:wrap}\n"
    ".swatch{display:inline-block;width:1em;height:1em;border-radius:3px;margin-right:.4em;vertical-align:-"
    "2px}\n"
    "details.zax-document{border:1px solid #e5e7eb;border-radius:8px;margin:.6em 0;padding:.4em .8em}\n"
    "details.zax-document>summary{font-weight:600;cursor:pointer}\n"
    "table.zax-findings{border-collapse:collapse;width:100%;margin:.6em 0}\n"
    ".zax-findings td,.zax-findings th{border-bottom:1px solid #e5e7eb;padding:.3em .5em;text-align:left}\n"
    "tr.corrected td{color:#6b7280}\n"
    ".state{border-radius:4px;padding:0 .4em;font-size:.9em}\n"
    ".state.corrected{background:#dcfce7;color:#166534}.state.remaining{background:#fee2e2;color:#991b1b}\n"
    ".state.fixable{background:#fef3c7;color:#92400e}\n"
    "</style>\n";

}  // namespace

std::string ZAXBatchHtmlPage(const std::vector<ZAXBatchDocumentResult>& documents,
                             const ZAXBatchSettings& settings) {
  std::map<std::string, std::string> links;
  {
    ZAXCheckReport report(nullptr, 1, 0);
    report.SetDocPath(ZAXUnicodeString(settings.basicDocPath), ZAXUnicodeString(settings.docPath));
    for (const ZAXBatchDocumentResult& document : documents) {
      for (const ZAXBatchViolation& v : document.violations) {
        if (links.count(v.code) == 0)
          links[v.code] = report.GetAbsoluteErrorLink(ZAXUnicodeString(v.code)).ConvertToChar();
      }
    }
  }
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
      "'unsafe-inline'\">\n"
      "<title>Check and clean report</title>\n";
  page += kStyle;
  page += "</head>\n<body>\n<h1>Check and clean report</h1>\n";
  page += OverviewSection(Count(documents));
  page += ChartsSection(documents);
  page += Legend();
  page += "<section class=\"zax-documents\">\n<h2>Documents</h2>\n";
  for (const ZAXBatchDocumentResult& document : documents)
    page += DocumentSection(document, links, settings.clean);
  return page + "</section>\n</body>\n</html>\n";
}
