// Internal to the STEP module: its rules (codes of the error-code catalogue), the check engine that
// runs them on a StepDocument, and the cleaners that heal what they found with Open CASCADE.
#pragma once

#include <string>
#include <vector>

#include "ZAXRuleModule.h"
#include "ZAXStepDocument.h"

class ZAXCheckReport;

namespace zax_step {

// The module's rules, in the order the check runs them; kRuleCount entries, static.
extern const ZAXRuleModuleRule kRules[];
extern const int kRuleCount;

// Runs every rule whose code `report->IsActive` accepts on `document`, handing each violation to
// `report->AddRuleAndObject` (`report` may be null: count only). Answers the number of violations
// handed over, or -1 with `error` set (file and, where known, entity) when a shape cannot be analysed
// or `deadline` passes. Never throws.
int RunChecks(ZAXCheckReport* report, StepDocument& document, const StepDeadline& deadline,
              std::string& error);

// 1 when the module has a cleaner for `code`.
int CanCleanCode(const std::string& code);

// The cleaner of `object` for the pair that `report` is cleaning: heals, adds one clean message saying
// what changed (or why nothing did, the object then left as it was) and confirms the call. Never throws.
HRESULT CleanObject(StepObject& object, ZAXCheckReport& report);

}  // namespace zax_step

namespace zax_step {

// A shell that should be closed and is not: a shell of a solid, or a lone shell that the file wrote
// as a CLOSED_SHELL; with its number of free edges.
struct OpenShell {
  TopoDS_Shape shell;
  bool inSolid = false;
  int freeEdges = 0;
};
// The open shells of `shape`, a part of `document`. May throw Standard_Failure.
std::vector<OpenShell> OpenShells(StepDocument& document, const TopoDS_Shape& shape);

// The number of violations of the shape rule `code` on part `part` as it stands (no report, no object
// made). For the cleaners, which check their result before they keep it. May throw Standard_Failure.
int CountPartViolations(StepDocument& document, const std::string& code, int part);

}  // namespace zax_step
