// One document of a batch check-and-clean run.
#include "ZAXBatchRun.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include "CheckRepStaticInfo.h"
#include "ZAXBatchSafety.h"
#include "ZAXBatchSelect.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckRule.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXDocument.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXModuleLoader.h"

namespace {

std::vector<std::string> Items(const ZAXListValZAXUnicodeString& fragments) {
  std::vector<std::string> items;
  for (int i = 1; i <= fragments.Size(); ++i) items.emplace_back(fragments[i].ConvertToChar());
  return items;
}

short Clamp(short severity) { return severity < 0 ? 0 : (severity > 3 ? 3 : severity); }

// Sets up a report for the run (everything but the document and the format).
// [configure-report]
void Configure(ZAXCheckReport& report, const ZAXBatchSettings& settings) {
  report.SetRUXMode(1);
  report.SetDocPath(ZAXUnicodeString(settings.basicDocPath), ZAXUnicodeString(settings.docPath));
  if (!settings.creationDate.empty())
    report.SetCreationDateAndVersion(ZAXUnicodeString(settings.creationDate));
  ZAXUnicodeString repository(settings.repository);
  (void)GetValidRepositoryName(repository);  // validated by the caller; the catalogue names pass unchanged
  report.BuildListOfErrors(repository, nullptr);
  ZAXBatchApplySelection(report, settings.hasSelection, settings.selected, settings.ignored);
  if (!settings.severities.empty()) {
    ZAXRawCollint severities;
    for (int s : settings.severities) severities.Append(s);
    report.SetAuthorizedSeverities(severities);
  }
}
// [configure-report]

// The (code, object) pairs registered in `report`.
std::set<std::pair<std::string, const void*>> Registered(ZAXCheckReport& report) {
  std::set<std::pair<std::string, const void*>> pairs;
  ZAXListPtrZAXCheckRule* rules = report.GetRuleList();
  ZAXListPtrZAXBaseUnknown* objects = report.GetObjectList();
  if (rules == nullptr || objects == nullptr) return pairs;
  for (int i = 1; i <= rules->Size() && i <= objects->Size(); ++i) {
    ZAXCheckRule* rule = (*rules)[i];
    if (rule != nullptr) pairs.emplace(rule->GetRuleCode().ConvertToChar(), (*objects)[i]);
  }
  return pairs;
}

void Count(std::vector<std::pair<std::string, int>>& counts, const std::string& code) {
  for (auto& entry : counts) {
    if (entry.first == code) {
      ++entry.second;
      return;
    }
  }
  counts.emplace_back(code, 1);
}

// A ZAXRuleModuleTextSink appending to the std::string at `context`.
void AppendText(void* context, const char* text, size_t length) {
  if (text != nullptr) static_cast<std::string*>(context)->append(text, length);
}

// The settings handed to a module's functions, built from the run's; valid while this object lives.
class ModuleSettings {
 public:
  explicit ModuleSettings(const ZAXBatchSettings& settings) {
    for (const std::string& option : settings.moduleOptions) _options.push_back(option.c_str());
    _options.push_back(nullptr);
    _settings.timeLimitSeconds = settings.timeLimitSeconds;
    _settings.options = _options.data();
  }
  ModuleSettings(const ModuleSettings&) = delete;
  ModuleSettings& operator=(const ModuleSettings&) = delete;
  const ZAXRuleModuleSettings* Get() const { return &_settings; }

 private:
  std::vector<const char*> _options;
  ZAXRuleModuleSettings _settings{};
};

std::string Reason(const std::string& given, const char* otherwise) {
  return given.empty() ? otherwise : given;
}

// Runs the module's checks of `document` into `report`: "" when they ran, else the reason.
std::string RunChecks(const ZAXLoadedModule& module, ZAXCheckReport& report, ZAXDocument* document,
                      const ModuleSettings& settings) {
  std::string reason;
  if (module.description->runChecks(&report, document, settings.Get(), AppendText, &reason) >= 0) return "";
  return "check failed: " + Reason(reason, "the module gave no reason");
}

// The text of `text`, a string about to go, up to its first NUL byte: the bytes a std::string built
// from its ConvertToChar() holds, taken without a second block and copy (one per message of every
// violation).
std::string TakeText(ZAXUnicodeString&& text) {
  std::string bytes = std::move(text).TakeUtf8();
  bytes.resize(std::strlen(bytes.c_str()));
  return bytes;
}

// Fills the name and location of `object` in `violation` as the module describes it; an object the
// module does not describe (the document itself) makes a document-level violation.
void Describe(const ZAXLoadedModule& module, ZAXDocument* document, ZAXBaseUnknown* object,
              ZAXBatchViolation& violation) {
  std::string name;
  ZAXRuleModuleLocation location{0, 0};
  if (object != nullptr &&
      module.description->describeObject(document, object, AppendText, &name, &location) != 0) {
    violation.objectName = std::move(name);
    violation.line = location.line;
    violation.column = location.column;
  } else {
    violation.documentLevel = true;
  }
}

// Lets the module write the whole `document` into `temporary`, a file the tool's safe save made beside
// `original` (the file it was read from, which the module may use to keep what it did not change).
// Answers true; false with `error` set.
bool SaveThroughModule(const ZAXLoadedModule& module, ZAXDocument* document, const std::string& temporary,
                       const std::string& original, const ModuleSettings& settings, std::string& error) {
  std::string reason;
  if (module.description->save(document, temporary.c_str(), original.c_str(), settings.Get(), AppendText,
                               &reason) != 0)
    return true;
  error = Reason(reason, "the module could not save the document");
  return false;
}

}  // namespace

std::string ZAXBatchReportFileFor(const ZAXBatchSettings& settings, const std::string& document) {
  return settings.reportFile.empty() ? document + ".report.txt" : settings.reportFile;
}

std::size_t ZAXBatchReportFileParts(const ZAXBatchSettings& settings, const ZAXBatchDocumentResult& result,
                                    std::string_view (&parts)[4]) {
  if (!result.error.empty()) return 0;
  // WriteAfterCheck, NonVerboseWriteAfterCheck and WriteAfterClean append their text fragments (each up
  // to a NUL it may hold, as the joined text has them) and one line feed; NonVerboseWriteAfterClean
  // (--clean --quiet) appends nothing.
  std::size_t count = 0;
  parts[count++] = result.checkText;
  parts[count++] = "\n";
  if (settings.clean && !settings.quiet) {
    parts[count++] = result.cleanText;
    parts[count++] = "\n";
  }
  return count;
}

std::string ZAXBatchReportFileText(const ZAXBatchSettings& settings, const ZAXBatchDocumentResult& result) {
  std::string_view parts[4];
  const std::size_t count = ZAXBatchReportFileParts(settings, result, parts);
  std::size_t size = 0;
  for (std::size_t i = 0; i < count; ++i) size += parts[i].size();
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < count; ++i) text.append(parts[i]);
  return text;
}

std::vector<std::string> ZAXBatchActiveCodes(const ZAXBatchSettings& settings) {
  ZAXListValZAXUnicodeString active;
  {
    ZAXCheckReport report(nullptr, 1, settings.repairOnly ? 1 : 0);
    Configure(report, settings);
    active = report.BuildListFromCustomization();
  }
  std::set<std::string> pending;
  for (int i = 1; i <= active.Size(); ++i) pending.insert(active[i].ConvertToChar());
  std::vector<std::string> ordered;
  CheckRepStaticInfo catalogue;
  ZAXRawCollint all;
  for (int s = 0; s <= 3; ++s) all.Append(s);
  for (const char* repository : {"File", "TARVIN5", "TARVIN"}) {
    ZAXListValZAXUnicodeString codes;
    if (catalogue.GetListValidError(ZAXUnicodeString(repository), all, codes) != 0) continue;
    for (int i = 1; i <= codes.Size(); ++i) {
      const std::string code = codes[i].ConvertToChar();
      if (pending.erase(code) != 0) ordered.push_back(code);
    }
  }
  ordered.insert(ordered.end(), pending.begin(), pending.end());
  return ordered;
}

namespace {

// Checks `document` with a full report (and with settings.clean cleans it), filling the violations,
// the texts and the guard state of `result`; `owners` receives the object of each violation, as an
// identity. Answers "" or the reason the check could not run.
std::string CheckAndClean(const ZAXBatchSettings& settings, const ZAXLoadedModule& module,
                          const ModuleSettings& moduleSettings, ZAXDocument* document,
                          ZAXBatchDocumentResult& result, std::vector<const void*>& owners) {
  const int format = settings.html ? 0 : 1;  // 0: text and HTML, 1: text only
  // [open-report]
  ZAXCheckReport report(result.reportFile.c_str(), settings.callerWritesReport ? 1 : 0,
                        settings.repairOnly ? 1 : 0);
  report.SetChkRepReportFormat(format);
  report.SetDocument(document);
  report.SetZAXDoc(document);
  Configure(report, settings);
  const std::string failure = RunChecks(module, report, document, moduleSettings);
  // [open-report]
  if (!failure.empty()) return failure;

  // What was registered, before the clean reorders the lists.
  ZAXListPtrZAXCheckRule* rules = report.GetRuleList();
  ZAXListPtrZAXBaseUnknown* objects = report.GetObjectList();
  if (rules != nullptr) {
    result.violations.reserve(static_cast<std::size_t>(rules->Size()));
    owners.reserve(static_cast<std::size_t>(rules->Size()));
  }
  for (int i = 1; rules != nullptr && objects != nullptr && i <= rules->Size() && i <= objects->Size(); ++i) {
    ZAXCheckRule* rule = (*rules)[i];
    if (rule == nullptr) continue;
    ZAXBatchViolation v;
    v.code = TakeText(rule->GetRuleCode());
    v.severity = Clamp(rule->GetSeverity());
    v.fixable = rule->IsFixable() != 0;
    v.shortMessage = TakeText(rule->GetShortMessage());
    v.message = TakeText(rule->GetErrorMessage());
    ZAXBaseUnknown* object = (*objects)[i];
    Describe(module, document, object, v);
    owners.push_back(object);
    result.violations.push_back(std::move(v));
  }

  // [check-report]
  if (settings.quiet) {
    report.NonVerboseWriteAfterCheck(0);
  } else {
    report.WriteAfterCheck(0);
  }
  result.checkText = report.GetJoinedReportandFlush(0, 0).TakeUtf8();
  if (settings.html) result.checkHtml = Items(report.GetReportandFlush(1, 1));
  ZAXListValZAXUnicodeString modifiedCodes;
  result.guardState = report.IsObjModifiedInCheckMode(modifiedCodes);
  // [check-report]

  // [clean-report]
  if (settings.clean) {
    report.LaunchClean();
    if (settings.quiet) {
      report.NonVerboseWriteAfterClean();
    } else {
      report.WriteAfterClean();
    }
    result.cleanText = report.GetJoinedReportandFlush(0, 0).TakeUtf8();
    if (settings.html) result.cleanHtml = Items(report.GetReportandFlush(1, 1));
  }
  // [clean-report]
  return "";
}  // the report releases the objects and deletes the rules here

// Room to reserve for the per-code counts of `violations`: the number of distinct codes when there
// are at most 16 violations, else 8.
std::size_t DistinctCodesRoom(const std::vector<ZAXBatchViolation>& violations) {
  if (violations.size() > 16) return 8;
  std::size_t distinct = 0;
  for (std::size_t i = 0; i < violations.size(); ++i) {
    bool seen = false;
    for (std::size_t j = 0; j < i && !seen; ++j) seen = violations[j].code == violations[i].code;
    distinct += seen ? 0 : 1;
  }
  return distinct;
}

// Counts what is left of the violations after the run, and which were corrected. After a clean a
// second check, without report file or output, tells what the clean left. Answers "" or the reason
// that check could not run.
std::string CountRemaining(const ZAXBatchSettings& settings, const ZAXLoadedModule& module,
                           const ModuleSettings& moduleSettings, ZAXDocument* document,
                           const std::vector<const void*>& owners, ZAXBatchDocumentResult& result) {
  std::vector<std::pair<std::string, const void*>> left;
  if (settings.clean) {
    ZAXCheckReport verify(nullptr, 1, settings.repairOnly ? 1 : 0);
    verify.SetChkRepReportFormat(75186);  // neither text nor HTML
    Configure(verify, settings);
    const std::string failure = RunChecks(module, verify, document, moduleSettings);
    if (!failure.empty()) return "the check after the clean failed: " + failure;
    const auto registered = Registered(verify);
    left.assign(registered.begin(), registered.end());
    ZAXListPtrZAXCheckRule* rules = verify.GetRuleList();
    for (int i = 1; rules != nullptr && i <= rules->Size(); ++i) {
      if ((*rules)[i] != nullptr) Count(result.remainingByCode, (*rules)[i]->GetRuleCode().ConvertToChar());
    }
  } else {
    // Room for the distinct codes at once (growing one by one cost a reallocation per new code), not for
    // every violation: the counts stay with the run's result. Counted exactly for a document of a few
    // violations (the common case, whose counts are kept for every document of a run), else room for 8.
    result.remainingByCode.reserve(DistinctCodesRoom(result.violations));
    for (const ZAXBatchViolation& v : result.violations) Count(result.remainingByCode, v.code);
  }
  for (const auto& entry : result.remainingByCode) result.remaining += entry.second;
  // Corrected: the rule was fixable and its code no longer holds on the same object. Nothing is
  // corrected without a clean (each violation keeps corrected = false), so a check only skips the search.
  if (!settings.clean) return "";
  for (std::size_t i = 0; i < owners.size(); ++i) {
    ZAXBatchViolation& v = result.violations[i];
    const bool stillThere =
        std::find(left.begin(), left.end(), std::make_pair(v.code, owners[i])) != left.end();
    v.corrected = settings.clean && v.fixable && !stillThere;
  }
  return "";
}

}  // namespace

ZAXBatchDocumentResult ZAXBatchProcess(const ZAXBatchSettings& settings, const std::string& path) {
  ZAXBatchDocumentResult result;
  result.path = path;
  result.reportFile = ZAXBatchReportFileFor(settings, path);
  const ZAXLoadedModule* module = settings.modules != nullptr ? settings.modules->ModuleFor(path) : nullptr;
  if (module == nullptr) {
    result.error = "no rule module reads this kind of file";
    return result;
  }
  result.module = module->description->name;
  const ModuleSettings moduleSettings(settings);
  std::string reason;
  ZAXDocument* document = module->description->load(path.c_str(), moduleSettings.Get(), AppendText, &reason);
  if (document == nullptr) {
    result.error = Reason(reason, "the module could not read it");
    return result;
  }
  // The objects of the violations, as identities: the document keeps them alive until it goes.
  std::vector<const void*> owners;
  result.error = CheckAndClean(settings, *module, moduleSettings, document, result, owners);
  if (result.error.empty()) {
    result.saveError = CountRemaining(settings, *module, moduleSettings, document, owners, result);
  }
  // Only a document that a cleaner changed is stamped and written back (atomically, or as a diff).
  if (result.error.empty() && result.saveError.empty() && settings.clean && document->IsDirty() != 0) {
    if (settings.beforeSave) settings.beforeSave(result);
    (void)MarkAfterRUX(document);
    ZAXBatchWriteBack(
        settings, path,
        [&](const std::string& temporary, std::string& error) {
          return SaveThroughModule(*module, document, temporary, path, moduleSettings, error);
        },
        result);
  }
  document->Release();
  return result;
}
