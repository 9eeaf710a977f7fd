// The STEP module's description: load, check, describe and save, each catching every exception.
#include "ZAXStepModule.h"

#include <Standard_Failure.hxx>

#include <string>

#include "ZAXStepDocument.h"
#include "ZAXStepRules.h"

namespace zax_step {
namespace {

// Messages leave this module only as text handed to the caller's sink, with the length given
// separately. A null sink drops the text. Callers pass temporaries, so the pointer is good only
// during the call.
void Say(ZAXRuleModuleTextSink sink, void* context, const std::string& text) {
  if (sink != nullptr) sink(context, text.data(), text.size());
}

// The options of `settings` (may be null); false with `error` for a malformed known option.
bool OptionsOf(const ZAXRuleModuleSettings* settings, StepOptions& options, std::string& error) {
  // Without settings the options keep the values they were built with, and that counts as success.
  if (settings == nullptr) return true;
  // A negative limit becomes 0, the same value as an unset one.
  options.timeLimitSeconds = settings->timeLimitSeconds > 0 ? settings->timeLimitSeconds : 0;
  return ParseOptions(settings->options, options, error);
}

// The class name is asked before the cast, because static_cast checks nothing at run time. Null
// and foreign documents both give null, so callers need one test.
StepDocument* AsStepDocument(ZAXDocument* document) {
  if (document == nullptr || document->IsAKindOf("ZAXStepDocument") == 0) return nullptr;
  return static_cast<StepDocument*>(document);
}

int Initialize(ZAXRuleModuleTextSink, void*) { return 1; }

ZAXDocument* Load(const char* path, const ZAXRuleModuleSettings* settings, ZAXRuleModuleTextSink error,
                  void* errorContext) {
  try {
    std::string reason;
    StepOptions options;
    // Must come before the messages below, which build strings from the path.
    if (path == nullptr) {
      Say(error, errorContext, "no file given");
      return nullptr;
    }
    if (!OptionsOf(settings, options, reason)) {
      // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on the operator+ chain.
      std::string message = "'";
      message.append(path).append("': ").append(reason);
      Say(error, errorContext, message);
      return nullptr;
    }
    const StepDeadline deadline(options.timeLimitSeconds);
    StepDocument* document = StepDocument::Load(path, options, deadline, reason);
    if (document == nullptr) Say(error, errorContext, reason);
    return document;
  } catch (...) {
    // A std::string built from a null pointer is undefined behaviour, hence the fallback to an
    // empty text.
    Say(error, errorContext, "'" + std::string(path != nullptr ? path : "") + "': reading failed");
  }
  return nullptr;
}

// Answers the number of violations, where 0 means none, or -1 with a text in the sink. Only the
// time limit is read from the settings here; the thresholds come from the document's own options.
int RunChecksEntry(ZAXCheckReport* report, ZAXDocument* document, const ZAXRuleModuleSettings* settings,
                   ZAXRuleModuleTextSink error, void* errorContext) {
  try {
    StepDocument* step = AsStepDocument(document);
    if (step == nullptr || report == nullptr) {
      Say(error, errorContext, "not a STEP document of this module");
      return -1;
    }
    // A new deadline, so time spent loading is not charged to the check.
    const StepDeadline deadline(settings != nullptr ? settings->timeLimitSeconds : 0);
    std::string reason;
    const int count = RunChecks(report, *step, deadline, reason);
    if (count < 0) Say(error, errorContext, reason);
    return count;
  } catch (...) {
    Say(error, errorContext, "the check failed with an unknown exception");
  }
  return -1;
}

int DescribeObject(ZAXDocument* document, ZAXBaseUnknown* object, ZAXRuleModuleTextSink name,
                   void* nameContext, ZAXRuleModuleLocation* location) {
  try {
    StepDocument* step = AsStepDocument(document);
    if (step == nullptr || object == nullptr || object->IsAKindOf("ZAXStepObject") == 0) return 0;
    const StepObject* stepObject = static_cast<const StepObject*>(object);
    // An object of another loaded document passes the type test above, so its owner is compared
    // too.
    if (stepObject->Document() != step) return 0;
    Say(name, nameContext, stepObject->Name());
    if (location != nullptr) {
      location->line = stepObject->Line();
      location->column = stepObject->Line() > 0 ? 1 : 0;
    }
    return 1;
  } catch (...) {
    return 0;
  }
}

int Save(ZAXDocument* document, const char* path, const char* originalPath, const ZAXRuleModuleSettings*,
         ZAXRuleModuleTextSink error, void* errorContext) {
  try {
    StepDocument* step = AsStepDocument(document);
    if (step == nullptr || path == nullptr) {
      Say(error, errorContext, "not a STEP document of this module");
      return 0;
    }
    std::string reason;
    // Without an original path, the path the document itself holds stands in for it.
    if (step->Save(path, originalPath != nullptr ? originalPath : step->Path(), reason)) return 1;
    Say(error, errorContext, reason);
  } catch (...) {
    Say(error, errorContext, "writing failed with an unknown exception");
  }
  return 0;
}

// The closing null marks the end, since no length is passed along.
const char* const kExtensions[] = {".stp", ".step", ".p21", nullptr};

// The initialisers are positional and must follow the field order of ZAXRuleModule.
const ZAXRuleModule kModule = {ZAX_RULE_MODULE_INTERFACE_VERSION,
                               "step",
                               "1.0.0",
                               kExtensions,
                               kRules,
                               0,  // set below: the table's size is known in another unit
                               Initialize,
                               Load,
                               RunChecksEntry,
                               DescribeObject,
                               Save};

}  // namespace

const ZAXRuleModule* ModuleDescription(int interfaceVersion) {
  if (interfaceVersion != ZAX_RULE_MODULE_INTERFACE_VERSION) return nullptr;
  // Built once, on the first matching call, so later calls answer the same address.
  static const ZAXRuleModule module = [] {
    ZAXRuleModule description = kModule;
    description.ruleCount = kRuleCount;
    return description;
  }();
  return &module;
}

}  // namespace zax_step
