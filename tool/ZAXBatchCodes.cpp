// Catalogue listing and explanation of the batch tool.
#include "ZAXBatchCodes.h"

#include <algorithm>

#include "ZAXBatchSelect.h"

namespace {

// Prints the error catalogue as a table, or one code in detail, and shows which loaded rule module
// implements a code. Both printers take the codes from ZAXBatchCatalogueCodes and look up the rule
// in the caller's list; the table first passes each code through the filter. They write to the
// given stream and keep no state, answering the number of rows or whether the code exists.
std::string Lower(const std::string& text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}

bool ContainsNoCase(const std::vector<std::string>& list, const std::string& value) {
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string& e) { return Lower(e) == Lower(value); });
}

std::string Joined(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  // The separator goes before an item once there is text, so none trails: "a" and "b" with ", "
  // give "a, b".
  for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

// The first match wins if several modules implement the code. The pointer refers into
// `implemented` and is valid only while that vector is unchanged.
const ZAXBatchRuleText* Implementing(const std::vector<ZAXBatchRuleText>& implemented,
                                     const std::string& code) {
  for (const ZAXBatchRuleText& rule : implemented) {
    if (rule.code == code) return &rule;
  }
  return nullptr;
}

// An empty list sets no limit. Values within a list are alternatives, while the lists must all
// accept: severities 2 and 3 with one domain pass codes of that domain having either severity. A
// code without tags fails any tag filter.
bool Passes(const ZAXBatchCodeInfo& info, const ZAXBatchCodeFilter& filter) {
  if (!filter.domains.empty() && !ContainsNoCase(filter.domains, info.domain)) return false;
  if (!filter.severities.empty() &&
      std::find(filter.severities.begin(), filter.severities.end(), info.severity) == filter.severities.end())
    return false;
  if (!filter.tags.empty() && std::none_of(info.tags.begin(), info.tags.end(), [&](const std::string& t) {
        return ContainsNoCase(filter.tags, t);
      }))
    return false;
  return true;
}

}  // namespace

int ZAXBatchListCodes(const ZAXBatchCodeFilter& filter, const std::vector<ZAXBatchRuleText>& implemented,
                      std::FILE* out) {
  // The widths must equal those of the rows below. They are minimums: a longer text is not cut but
  // pushes the later columns right.
  std::fprintf(out, "%-8s %-12s %-28s %-20s %-10s %s\n", "code", "severity", "domain", "repositories", "rule",
               "tags");
  int printed = 0;
  for (const ZAXBatchCodeInfo& info : ZAXBatchCatalogueCodes()) {
    if (!Passes(info, filter)) continue;
    const ZAXBatchRuleText* rule = Implementing(implemented, info.code);
    const std::string severity = std::to_string(info.severity) + " " + ZAXBatchSeverityWord(info.severity);
    std::fprintf(out, "%-8s %-12s %-28s %-20s %-10s %s\n", info.code.c_str(), severity.c_str(),
                 info.domain.c_str(), Joined(info.repositories, ",").c_str(),
                 rule != nullptr ? rule->module.c_str() : "-", Joined(info.tags, ", ").c_str());
    ++printed;
  }
  return printed;
}

bool ZAXBatchExplainCode(const std::string& code, const std::string& link,
                         const std::vector<ZAXBatchRuleText>& implemented, std::FILE* out) {
  // Held in a local because `info` points into it until the last line is printed.
  const std::vector<ZAXBatchCodeInfo> all = ZAXBatchCatalogueCodes();
  // Compares the code exactly, case included, unlike the domain and tag filters of the listing.
  const auto info =
      std::find_if(all.begin(), all.end(), [&](const ZAXBatchCodeInfo& i) { return i.code == code; });
  // Answered before anything is printed, so the caller can report an unknown code on its own.
  if (info == all.end()) return false;
  std::fprintf(out, "%s\n", code.c_str());
  std::fprintf(out, "  severity:      %d (%s)\n", info->severity, ZAXBatchSeverityWord(info->severity));
  std::fprintf(out, "  domain:        %s\n", info->domain.c_str());
  std::fprintf(out, "  repositories:  %s\n", Joined(info->repositories, ", ").c_str());
  std::fprintf(out, "  tags:          %s\n", info->tags.empty() ? "-" : Joined(info->tags, ", ").c_str());
  std::fprintf(out, "  documentation: %s\n", link.empty() ? "none (set --doc-path)" : link.c_str());
  const ZAXBatchRuleText* rule = Implementing(implemented, code);
  // A catalogue code without a loaded rule is still explained, hence true.
  if (rule == nullptr) {
    std::fprintf(out, "  rule:          none of the loaded rule modules implements it\n");
    return true;
  }
  std::fprintf(out, "  rule:          %s (module %s, %s)\n", rule->title.c_str(), rule->module.c_str(),
               rule->fixable ? "fixable" : "not fixable");
  if (!rule->description.empty()) std::fprintf(out, "\n  %s\n", rule->description.c_str());
  return true;
}
