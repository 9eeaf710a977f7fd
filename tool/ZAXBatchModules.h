// What the tool tells about the rule modules of a run: the state of each module rule's code under the
// run's settings, the warnings about module rules whose violations the report would drop, and the
// modules' part of --print-config.
#pragma once

#include <string>
#include <vector>

#include "ZAXBatchRun.h"
#include "ZAXRuleModule.h"

class ZAXModuleLoader;

// The state of a module rule's code in a run.
enum class ZAXBatchRuleState {
  kActive,           // the code is active (and the rule's severity authorised): violations are registered
  kInactive,         // a valid code the run does not check (administrator's list, severities, repair only)
  kNotInRepository,  // in the catalogue but not valid in the run's repository: violations are dropped
  kUnknown,          // not in the error-code catalogue: violations are dropped
};

// The state of `rule` under `settings`, whose active codes are `activeCodes` (ZAXBatchActiveCodes);
// `why` receives the text --print-config shows ("active", "inactive (severity 2 not authorised)",
// "inactive (not valid in repository TARVIN)", "unknown code").
ZAXBatchRuleState ZAXBatchRuleStateOf(const ZAXBatchSettings& settings,
                                      const std::vector<std::string>& activeCodes,
                                      const ZAXRuleModuleRule& rule, std::string& why);

// One line per rule of a loaded module whose code is unknown to the catalogue or not valid in the run's
// repository, naming the module, its file and the code (without the tool's name and the line end).
std::vector<std::string> ZAXBatchModuleWarnings(const ZAXBatchSettings& settings,
                                                const ZAXModuleLoader& modules);

// Prints the modules' part of --print-config on standard output: per module a line
// "module NAME VERSION: FILE (extensions: .A .B)", then per rule "  CODE STATE: TITLE"; "modules: none"
// when none was loaded.
void ZAXBatchPrintModules(const ZAXBatchSettings& settings, const ZAXModuleLoader& modules);
