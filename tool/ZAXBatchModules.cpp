// The state of module rules in a run, the load warnings and the modules' part of --print-config.
#include "ZAXBatchModules.h"

#include <algorithm>
#include <cstdio>

#include "CheckRepStaticInfo.h"
#include "ZAXModuleLoader.h"

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The catalogue codes valid in `repository`; `known` is false when the catalogue has no such repository.
std::vector<std::string> RepositoryCodes(const std::string& repository, bool& known) {
  CheckRepStaticInfo catalogue;
  ZAXRawCollint all;
  // Severities 0 to 3 are all passed, so the list isn't narrowed by the severities the run
  // authorises; that test belongs to ZAXBatchRuleStateOf.
  for (int s = 0; s <= 3; ++s) all.Append(s);
  ZAXListValZAXUnicodeString codes;
  known = catalogue.GetListValidError(ZAXUnicodeString(repository), all, codes) == 0;
  std::vector<std::string> list;
  // ZAXListValZAXUnicodeString counts from 1, so the loop runs from 1 to Size() inclusive.
  for (int i = 1; i <= codes.Size(); ++i) list.emplace_back(codes[i].ConvertToChar());
  return list;
}

// Domain and level are fetched because the call requires them, then discarded; the success of the
// lookup is the answer.
bool InCatalogue(const std::string& code) {
  CheckRepStaticInfo catalogue;
  ZAXUnicodeString domain;
  int level = 0;
  return SUCCEEDED(catalogue.GetDomainAndLevelfromError(ZAXUnicodeString(code), domain, level));
}

}  // namespace

// The tests run from the strongest answer to the weakest, and the first match sets both the state
// and `why`. An active code is settled without a catalogue lookup; the other codes are looked up
// in the whole catalogue first, then in the repository, so an unknown code isn't reported as
// merely invalid there.
ZAXBatchRuleState ZAXBatchRuleStateOf(const ZAXBatchSettings& settings,
                                      const std::vector<std::string>& activeCodes,
                                      const ZAXRuleModuleRule& rule, std::string& why) {
  const std::string code = rule.code;
  if (Contains(activeCodes, code)) {
    // An empty severity list authorises every severity. With severities {0, 1}, an active rule of
    // severity 2 gets "inactive (severity 2 not authorised)". This test precedes the repair-only
    // one, so a rule failing both shows the severity as its reason.
    if (!settings.severities.empty() && std::find(settings.severities.begin(), settings.severities.end(),
                                                  rule.severity) == settings.severities.end()) {
      why = "inactive (severity " + std::to_string(rule.severity) + " not authorised)";
      return ZAXBatchRuleState::kInactive;
    }
    if (settings.repairOnly && rule.fixable == 0) {
      why = "inactive (not fixable, repair only)";
      return ZAXBatchRuleState::kInactive;
    }
    why = "active";
    return ZAXBatchRuleState::kActive;
  }
  if (!InCatalogue(code)) {
    why = "unknown code";
    return ZAXBatchRuleState::kUnknown;
  }
  bool known = false;
  const std::vector<std::string> valid = RepositoryCodes(settings.repository, known);
  // When the catalogue doesn't know the repository, the list proves nothing about the code, so the
  // rule falls through to plain inactive and causes no warning.
  if (known && !Contains(valid, code)) {
    why = "inactive (not valid in repository " + settings.repository + ")";
    return ZAXBatchRuleState::kNotInRepository;
  }
  why = "inactive (not among the active codes)";
  return ZAXBatchRuleState::kInactive;
}

std::vector<std::string> ZAXBatchModuleWarnings(const ZAXBatchSettings& settings,
                                                const ZAXModuleLoader& modules) {
  std::vector<std::string> lines;
  // Computed once here and shared by the rules of all modules.
  const std::vector<std::string> active = ZAXBatchActiveCodes(settings);
  for (const ZAXLoadedModule& module : modules.Modules()) {
    const ZAXRuleModule& d = *module.description;
    for (int i = 0; i < d.ruleCount; ++i) {
      std::string why;
      const ZAXBatchRuleState state = ZAXBatchRuleStateOf(settings, active, d.rules[i], why);
      const std::string head = "warning: module '" + std::string(d.name) + "' (" + module.file +
                               "): rule code '" + d.rules[i].code + "' ";
      if (state == ZAXBatchRuleState::kUnknown) {
        lines.push_back(head + "is not in the error-code catalogue; its violations are dropped");
      } else if (state == ZAXBatchRuleState::kNotInRepository) {
        lines.push_back(head + "is not valid in repository '" + settings.repository +
                        "'; its violations are dropped");
      }
    }
  }
  return lines;
}

void ZAXBatchPrintModules(const ZAXBatchSettings& settings, const ZAXModuleLoader& modules) {
  if (modules.Modules().empty()) {
    std::printf("modules: none\n");
    return;
  }
  const std::vector<std::string> active = ZAXBatchActiveCodes(settings);
  for (const ZAXLoadedModule& module : modules.Modules()) {
    const ZAXRuleModule& d = *module.description;
    std::string extensions;
    // The array must end with a null pointer. Each extension brings its own leading space, so ".A"
    // and ".B" print as "(extensions: .A .B)" although the format has no space after the colon.
    for (const char* const* e = d.extensions; *e != nullptr; ++e) extensions += std::string(" ") + *e;
    // A module may leave its version null, and a rule its title; both print as empty text because
    // printf's %s must not receive a null pointer.
    std::printf("module %s %s: %s (extensions:%s)\n", d.name, d.version != nullptr ? d.version : "",
                module.file.c_str(), extensions.c_str());
    for (int i = 0; i < d.ruleCount; ++i) {
      std::string why;
      (void)ZAXBatchRuleStateOf(settings, active, d.rules[i], why);
      std::printf("  %s %s: %s\n", d.rules[i].code, why.c_str(),
                  d.rules[i].title != nullptr ? d.rules[i].title : "");
    }
  }
}
