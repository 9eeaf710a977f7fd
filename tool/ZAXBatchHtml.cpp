// The HTML page of a batch run: overview, charts, legend and one folding section per document.
#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "CheckRepStaticInfo.h"
#include "ZAXBatchOutputs.h"
#include "ZAXCheckReport.h"
#include "ZAXJsonStream.h"
#include "ZAXThreads.h"

namespace {

// Colours of the severities 0..3 (info, warning, error, critical), shared by rows, bars and legend.
constexpr const char* kSeverityColours[] = {"#2563eb", "#d97706", "#dc2626", "#7f1d1d"};

// Keeps a severity within the four entries of kSeverityColours and bySeverity: -1 becomes 0 and 7
// becomes 3, so neither array is indexed outside its bounds.
int Clamped(int severity) { return severity < 0 ? 0 : (severity > 3 ? 3 : severity); }

// The totals overlap: one finding adds to found, to one entry of bySeverity and, by its flags, to
// fixable and corrected. The entries of bySeverity therefore add up to found.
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
    // A document with an error counts as unreadable only: of five documents with one error,
    // documents is 4 and unreadable is 1.
    if (!document.error.empty()) {
      ++o.unreadable;
      continue;
    }
    ++o.documents;
    // Taken from the document's own count, not worked out as found minus corrected.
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

// Name and label go into the markup unescaped, so callers must pass plain literals, never text
// from a document.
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
  // This figure appears only when it is above 0, so a reader of the data-figure attributes must
  // take its absence as zero. The other figures are written even when they are 0.
  if (o.unreadable > 0) html += Figure("unreadable", "not readable", o.unreadable);
  html += "</div>\n<div class=\"figures severities\">\n";
  for (int s = 0; s <= 3; ++s) {
    // The severity figures carry data-severity in place of data-figure, and all four are written,
    // zeros included.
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
  // The largest count sets the scale. Starting at 1 keeps the divisor of the width below from
  // being 0.
  int most = 1;
  for (const Bar& bar : bars) most = std::max(most, bar.count);
  const int rowHeight = 22;
  // One row per bar and 10 units of margin: three bars give 3 * 22 + 10 = 76. The loop below
  // starts at y = 5, which leaves half of the margin above the first row.
  const int height = rowHeight * static_cast<int>(bars.size()) + 10;
  std::string svg =
      "<figure class=\"zax-chart\" id=\"" + std::string(id) + "\">\n<figcaption>" + title +
      "</figcaption>\n<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"640\" height=\"" +
      std::to_string(height) + "\" viewBox=\"0 0 640 " + std::to_string(height) + "\">\n<title>" + title +
      "</title>\n";
  int y = 5;
  for (const Bar& bar : bars) {
    // The longest bar is 400 units wide and the others are in proportion: a count of 3 against a
    // largest of 7 gives 1200 / 7 = 171. The product comes before the division, since 3 / 7 alone
    // would be 0 in whole numbers. The minimum of 2 keeps a count of 1 against 1000 visible.
    const int width = std::max(2, bar.count * 400 / most);
    // The key is used both inside an attribute and as text, so it is escaped once for both. The
    // id, title and keyName are written as they are and must be literals.
    const std::string key = ZAXBatchHtmlEscape(bar.key);
    svg += "<g class=\"bar\" data-" + std::string(keyName) + "=\"" + key + "\" data-count=\"" +
           std::to_string(bar.count) + "\">";
    svg += "<text x=\"0\" y=\"" + std::to_string(y + 15) + "\" font-size=\"13\">" + key + "</text>";
    svg += "<rect x=\"180\" y=\"" + std::to_string(y + 2) + "\" width=\"" + std::to_string(width) +
           "\" height=\"16\" fill=\"" + kSeverityColours[Clamped(bar.severity)] + "\"></rect>";
    // The count stands 6 units right of the bar's end, as bars begin at x = 180. For the longest
    // bar that is x = 586, which leaves 54 units of the 640 for its digits.
    svg += "<text x=\"" + std::to_string(186 + width) + "\" y=\"" + std::to_string(y + 15) +
           "\" font-size=\"13\">" + std::to_string(bar.count) + "</text></g>\n";
    y += rowHeight;
  }
  return svg + "</svg>\n</figure>\n";
}

// Each finding is added once to the bars of codes and once to those of domains, so both charts add
// up to the same total.
std::string ChartsSection(const std::vector<ZAXBatchDocumentResult>& documents) {
  std::vector<Bar> codes;
  std::vector<Bar> domains;
  CheckRepStaticInfo catalogue;
  std::map<std::string, std::string> domainOf;
  // Adds one finding to the bar of its key, making the bar at the first one. The search is linear,
  // over one bar per distinct key.
  auto add = [](std::vector<Bar>& bars, const std::string& key, int severity) {
    auto found = std::find_if(bars.begin(), bars.end(), [&](const Bar& b) { return b.key == key; });
    if (found == bars.end()) {
      // The new bar starts at 0 because the increment below counts its first finding too. The
      // iterator is taken again since push_back may have moved the bars.
      bars.push_back(Bar{key, 0, severity});
      found = bars.end() - 1;
    }
    ++found->count;
    found->severity = std::max(found->severity, severity);
  };
  for (const ZAXBatchDocumentResult& document : documents) {
    for (const ZAXBatchViolation& v : document.violations) {
      // The catalogue is asked once per distinct code. An empty domain is remembered as well, so a
      // code without one is not looked up again for its next finding.
      auto known = domainOf.find(v.code);
      if (known == domainOf.end()) {
        ZAXUnicodeString domain;
        int level = 0;
        (void)catalogue.GetDomainAndLevelfromError(ZAXUnicodeString(v.code), domain, level);
        known = domainOf.emplace(v.code, domain.ConvertToChar()).first;
      }
      add(codes, v.code, Clamped(v.severity));
      // Findings without a domain share one named bar, as an empty key would leave a bar without a
      // label.
      add(domains, known->second.empty() ? "(no domain)" : known->second, Clamped(v.severity));
    }
  }
  if (codes.empty()) return "<section class=\"zax-charts\"><p>No finding.</p></section>\n";
  // Larger counts come first and equal ones go by key. std::sort does not keep the order of equal
  // elements, so the key is what makes the order of ties the same from run to run.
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

// Appends `text` to `out` with & < > " ' as character references (ZAXBatchHtmlEscape without a copy).
void AppendEscaped(std::string& out, std::string_view text) {
  // Start of the stretch not yet copied. Ordinary characters are copied in stretches, not singly:
  // for "a<b" the loop appends "a" and "&lt;" and sets this to 2, and the append after the loop
  // adds "b".
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* reference = nullptr;
    switch (text[i]) {
      case '&':
        reference = "&amp;";
        break;
      case '<':
        reference = "&lt;";
        break;
      case '>':
        reference = "&gt;";
        break;
      case '"':
        reference = "&quot;";
        break;
      case '\'':
        reference = "&#39;";
        break;
      default:
        // Inside the switch this continues the for loop, so an ordinary character skips the
        // appends below and stays in the pending stretch.
        continue;
    }
    out.append(text.data() + plain, i - plain);
    out += reference;
    plain = i + 1;
  }
  out.append(text.data() + plain, text.size() - plain);
}

// The fragments go in unescaped because they are HTML already; whoever fills them must have
// escaped the text inside them.
void AppendFragments(std::string& out, const std::vector<std::string>& fragments) {
  for (const std::string& fragment : fragments) {
    out += fragment;
    out += '\n';
  }
}

void AppendNumber(std::string& out, long long value) {
  // The longest value, the lowest long long, takes 20 characters with its sign. The conversion
  // therefore fits and its error code need not be examined.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

void AppendFindingRow(std::string& out, const ZAXBatchViolation& v, const std::string& link, bool cleaned) {
  const int severity = Clamped(v.severity);
  // A corrected finding is "corrected" whatever the run. One that is not corrected is "fixable"
  // only when the run did not clean and a clean could repair it; after a clean, or when it cannot
  // be repaired, it is "remaining". The word serves as CSS class, data-state and visible text, so
  // renaming one means changing kStyle too.
  const char* state = v.corrected ? "corrected" : (cleaned || !v.fixable ? "remaining" : "fixable");
  out += "<tr class=\"finding sev-";
  AppendNumber(out, severity);
  out += ' ';
  out += state;
  out += "\" data-code=\"";
  AppendEscaped(out, v.code);
  out += "\" data-state=\"";
  out += state;
  out += "\"><td class=\"sev\">";
  out += ZAXBatchSeverityWord(severity);
  out += "</td><td>";
  // With an empty link the code stands as plain text; the closing tag below repeats this test so
  // that the two stay paired.
  if (!link.empty()) {
    out += "<a href=\"";
    AppendEscaped(out, link);
    out += "\">";
  }
  AppendEscaped(out, v.code);
  if (!link.empty()) out += "</a>";
  out += "</td><td>";
  // Both arms are views, so the object name is not copied into a temporary string.
  AppendEscaped(out, v.documentLevel ? std::string_view("(document)") : std::string_view(v.objectName));
  out += "</td><td>";
  AppendEscaped(out, v.message);
  out += "</td><td><span class=\"state ";
  out += state;
  out += "\">";
  out += state;
  out += "</span></td></tr>\n";
}

void AppendDocumentSection(std::string& out, const ZAXBatchDocumentResult& document,
                           const std::map<std::string, std::string>& links, bool cleaned) {
  // An unreadable document gets a closed section holding only its path and error, without a table
  // or library reports.
  if (!document.error.empty()) {
    out += "<details class=\"zax-document unreadable\" data-document=\"";
    AppendEscaped(out, document.path);
    out += "\"><summary>";
    AppendEscaped(out, document.path);
    out += ": not processed</summary><p>";
    AppendEscaped(out, document.error);
    out += "</p></details>\n";
    return;
  }
  int corrected = 0;
  for (const ZAXBatchViolation& v : document.violations) corrected += v.corrected ? 1 : 0;
  out += "<details class=\"zax-document\" data-document=\"";
  AppendEscaped(out, document.path);
  // A document with something remaining is shown unfolded, the others folded, so that open work is
  // seen first.
  out += document.remaining > 0 ? "\" open><summary>" : "\"><summary>";
  AppendEscaped(out, document.path);
  out += ": ";
  AppendNumber(out, static_cast<long long>(document.violations.size()));
  out += " found, ";
  AppendNumber(out, corrected);
  out += " corrected, ";
  AppendNumber(out, document.remaining);
  out += " remaining</summary>\n";
  if (!document.violations.empty()) {
    out +=
        "<table "
        "class=\"zax-findings\"><thead><tr><th>severity</th><th>code</th><th>object</th><th>message</th>"
        "<th>state</th></tr></thead><tbody>\n";
    // at() throws when a code has no link entry, so `links` must hold each code of these findings,
    // if only with an empty link. It also never inserts, which matters because several threads
    // read the same map.
    for (const ZAXBatchViolation& v : document.violations)
      AppendFindingRow(out, v, links.at(v.code), cleaned);
    out += "</tbody></table>\n";
  }
  out +=
      "<details class=\"zax-library\"><summary>Reports of the library</summary>\n<div "
      "class=\"zax-check\">\n";
  AppendFragments(out, document.checkHtml);
  out += "</div>\n";
  if (!document.cleanHtml.empty()) {
    out += "<div class=\"zax-clean\">\n";
    AppendFragments(out, document.cleanHtml);
    out += "</div>\n";
  }
  out += "</details>\n</details>\n";
}

// The severity colours are written out here a second time: .sev-0 to .sev-3 repeat the values of
// kSeverityColours, which bars and legend use. Change both together, or the table and figures will
// no longer match the charts.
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

// Same page as the chunks, joined into one string, so the two forms cannot differ in content.
std::string ZAXBatchHtmlPage(const std::vector<ZAXBatchDocumentResult>& documents,
                             const ZAXBatchSettings& settings) {
  return ZAXJoinChunks(ZAXBatchHtmlPageChunks(documents, settings));
}

std::vector<std::string> ZAXBatchHtmlPageChunks(const std::vector<ZAXBatchDocumentResult>& documents,
                                                const ZAXBatchSettings& settings) {
  // The link of each distinct code, completed before the threads start and only read by them.
  std::map<std::string, std::string> links;
  {
    ZAXCheckReport report(nullptr, 1, 0);
    report.SetDocPath(ZAXUnicodeString(settings.basicDocPath), ZAXUnicodeString(settings.docPath));
    for (const ZAXBatchDocumentResult& document : documents) {
      for (const ZAXBatchViolation& v : document.violations) {
        // Tested by presence, not by an empty value, since an empty link is a valid answer that
        // need not be asked for again.
        if (links.count(v.code) == 0)
          links[v.code] = report.GetAbsoluteErrorLink(ZAXUnicodeString(v.code)).ConvertToChar();
      }
    }
  }
  // The policy lets the page use inline styles and load nothing else. Whatever is added must
  // therefore be in the page itself, as the style element and the inline SVG charts are; a script
  // or an outside image would not load.
  std::string head =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
      "'unsafe-inline'\">\n"
      "<title>Check and clean report</title>\n";
  head += kStyle;
  head += "</head>\n<body>\n<h1>Check and clean report</h1>\n";
  head += OverviewSection(Count(documents));
  head += ChartsSection(documents);
  head += Legend();
  head += "<section class=\"zax-documents\">\n<h2>Documents</h2>\n";
  // The documents' sections in parts made side by side; each part begins with "<details" and ends
  // with "</details>\n", so every chunk boundary lies between ASCII characters.
  const std::size_t parts = documents.size() < 512 ? 1 : 32;
  // Head, parts and tail in page order. The vector has its full size before the threads start and
  // is not resized while they run, so each task can fill its own string without a lock.
  std::vector<std::string> chunks(parts + 2);
  chunks.front() = std::move(head);
  ZAXBatchForEachOnThreads(
      parts,
      [&](std::size_t p) {
        std::string& part = chunks[p + 1];
        // Neighbouring parts share a bound, so each document falls in exactly one part and the
        // order is kept. With 1000 documents in 32 parts, part 0 takes 0 to 30, part 1 takes 31 to
        // 61 and the last takes 968 to 999. Without documents the single part stays empty.
        for (std::size_t i = documents.size() * p / parts; i < documents.size() * (p + 1) / parts; ++i)
          AppendDocumentSection(part, documents[i], links, settings.clean);
      },
      1);
  chunks.back() = "</section>\n</body>\n</html>\n";
  return chunks;
}
