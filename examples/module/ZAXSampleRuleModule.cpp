// The sample rule module: the plug-in of the batch tool (ZAXRuleModule.h) that reads sample documents
// (document/FORMAT.md) and runs the six example rules and their cleaners (rules/ZAXExampleRules.h).
//
// Built as a loadable module (a shared library opened by the tool, linked by nothing). Every function
// catches what it calls into and answers a failure with a reason, so no exception leaves the module.
#include <exception>
#include <string>

#include "ZAXCheckReport.h"
#include "ZAXExampleRules.h"
#include "ZAXRuleModule.h"
#include "ZAXSampleDocumentIO.h"

namespace {

void Say(ZAXRuleModuleTextSink sink, void* context, const std::string& text) {
  if (sink != nullptr) sink(context, text.data(), text.size());
}

// The sample document behind `document`, or null for a document of another kind.
ZAXSampleDocument* SampleOf(ZAXDocument* document) {
  if (document == nullptr || document->IsAKindOf("ZAXSampleDocument") == 0) return nullptr;
  return static_cast<ZAXSampleDocument*>(document);
}

// [module-rules]
const ZAXRuleModuleRule kRules[] = {
    {"DOC_3", 2, 1, "Summary information without a title",
     "The property set ZAXSummaryInformation has no text property Title, or an empty one. The cleaner sets "
     "the title to the file's name without folder and extension."},
    {"OBM_10", 1, 1, "Link to a missing object",
     "An object links to an object name that the document does not hold (a ghost link). The cleaner "
     "removes the link."},
    {"OBM_13", 1, 1, "Duplicate object name",
     "An object is named like an earlier object of the document. The cleaner renames it NAME.2, NAME.3 "
     "and so on."},
    {"MGN_3", 1, 1, "Malformed object name",
     "An object name is empty or holds characters other than A-Z a-z 0-9 . _ -. The cleaner replaces "
     "them by _ (an empty name becomes the object's type) and keeps the name unique."},
    {"KNR_0", 2, 0, "Parameter without a numeric value",
     "A Parameter object has no property value, or one that is not a decimal number. Not repairable: the "
     "value is the designer's to choose."},
    {"PDS_2", 2, 1, "Negative feature length",
     "A Pad or Pocket has a negative length. The cleaner makes the length positive and reverses the "
     "feature's direction."},
};
// [module-rules]

const char* const kExtensions[] = {".ZAXPRODUCT", ".ZAXDRAWING",  ".ZAXPART", ".ZAXANALYSIS", ".ZAXPROCESS",
                                   ".ZAXALOG",    ".ZAXMATERIAL", ".FEA",     nullptr};

// [module-initialize]
int Initialize(ZAXRuleModuleTextSink error, void* errorContext) {
  try {
    ZAXExampleRegisterCleaners();  // the cleaners are extensions of the sample objects and document
    return 1;
  } catch (const std::exception& failure) {
    Say(error, errorContext, std::string("cannot register the cleaners: ") + failure.what());
  } catch (...) {
    Say(error, errorContext, "cannot register the cleaners");
  }
  return 0;
}
// [module-initialize]

// [module-load]
ZAXDocument* Load(const char* path, const ZAXRuleModuleSettings*, ZAXRuleModuleTextSink error,
                  void* errorContext) {
  try {
    std::string reason;
    ZAXSampleDocument* document = ZAXSampleLoadDocument(path, reason);
    if (document == nullptr) Say(error, errorContext, reason);  // names the file and the line
    return document;
  } catch (const std::exception& failure) {
    Say(error, errorContext, std::string(path) + ": " + failure.what());
  } catch (...) {
    Say(error, errorContext, std::string(path) + ": unexpected failure while reading");
  }
  return nullptr;
}
// [module-load]

// [module-run-checks]
int RunChecks(ZAXCheckReport* report, ZAXDocument* document, const ZAXRuleModuleSettings*,
              ZAXRuleModuleTextSink error, void* errorContext) {
  ZAXSampleDocument* sample = SampleOf(document);
  if (report == nullptr || sample == nullptr) {
    Say(error, errorContext, "not a sample document");
    return -1;
  }
  try {
    // Asks report->IsActive before each rule and hands each violation to report->AddRuleAndObject.
    return ZAXExampleRunChecks(report, sample);
  } catch (...) {
    Say(error, errorContext, sample->GetPath() + ": unexpected failure while checking");
  }
  return -1;
}
// [module-run-checks]

// [module-describe]
int DescribeObject(ZAXDocument* document, ZAXBaseUnknown* object, ZAXRuleModuleTextSink name,
                   void* nameContext, ZAXRuleModuleLocation* location) {
  if (SampleOf(document) == nullptr || object == nullptr || object->IsAKindOf("ZAXSampleObject") == 0)
    return 0;
  const auto* sampleObject = static_cast<const ZAXSampleObject*>(object);
  if (sampleObject->GetDocument() != SampleOf(document)) return 0;
  Say(name, nameContext, sampleObject->GetName().str());
  if (location != nullptr) {
    location->line = sampleObject->GetLine();
    location->column = 0;
  }
  return 1;
}
// [module-describe]

// [module-save]
int Save(ZAXDocument* document, const char* path, const char* originalPath, const ZAXRuleModuleSettings*,
         ZAXRuleModuleTextSink error, void* errorContext) {
  ZAXSampleDocument* sample = SampleOf(document);
  if (sample == nullptr) {
    Say(error, errorContext, "not a sample document");
    return 0;
  }
  try {
    std::string reason;
    // Into the file the tool made, laid out as the original (untouched blocks kept byte for byte).
    if (ZAXSampleWriteDocument(*sample, path, originalPath != nullptr ? originalPath : "", reason)) return 1;
    Say(error, errorContext, reason);
  } catch (...) {
    Say(error, errorContext, std::string(path) + ": unexpected failure while writing");
  }
  return 0;
}
// [module-save]

// [module-description]
const ZAXRuleModule kModule = {
    ZAX_RULE_MODULE_INTERFACE_VERSION,
    "sample",
    "1.0.0",
    kExtensions,
    kRules,
    static_cast<int>(sizeof(kRules) / sizeof(kRules[0])),
    Initialize,
    Load,
    RunChecks,
    DescribeObject,
    Save,
};
// [module-description]

}  // namespace

// [module-entry]
extern "C" ZAX_RULE_MODULE_EXPORT const ZAXRuleModule* ZAXRuleModuleEntry(int interfaceVersion) {
  return interfaceVersion == ZAX_RULE_MODULE_INTERFACE_VERSION ? &kModule : nullptr;
}
// [module-entry]
