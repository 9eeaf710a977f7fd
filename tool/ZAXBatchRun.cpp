// One document of a batch check-and-clean run.
#include "ZAXBatchRun.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <utility>

#include "CheckRepStaticInfo.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckRule.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXExampleRules.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXSampleDocumentIO.h"

namespace {

std::string Join(const ZAXListValZAXUnicodeString& fragments) {
  std::string text;
  for (int i = 1; i <= fragments.Size(); ++i) text += fragments[i].ConvertToChar();
  return text;
}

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

bool CopyFile(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  return !error;
}

}  // namespace

std::string ZAXBatchReportFileFor(const ZAXBatchSettings& settings, const std::string& document) {
  return settings.reportFile.empty() ? document + ".report.txt" : settings.reportFile;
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

ZAXBatchDocumentResult ZAXBatchProcess(const ZAXBatchSettings& settings, const std::string& path) {
  ZAXBatchDocumentResult result;
  result.path = path;
  result.reportFile = ZAXBatchReportFileFor(settings, path);
  std::string error;
  ZAXSampleDocument* document = ZAXSampleLoadDocument(path, error);
  if (document == nullptr) {
    result.error = error;
    return result;
  }
  const int format = settings.html ? 0 : 1;  // 0: text and HTML, 1: text only
  // The objects of the violations, as identities: the document keeps them alive until it goes.
  std::vector<const void*> owners;
  {
    // [open-report]
    ZAXCheckReport report(result.reportFile.c_str(), 0, settings.repairOnly ? 1 : 0);
    report.SetChkRepReportFormat(format);
    report.SetDocument(document);
    report.SetZAXDoc(document);
    Configure(report, settings);
    (void)ZAXExampleRunChecks(&report, document);
    // [open-report]

    // What was registered, before the clean reorders the lists.
    ZAXListPtrZAXCheckRule* rules = report.GetRuleList();
    ZAXListPtrZAXBaseUnknown* objects = report.GetObjectList();
    for (int i = 1; rules != nullptr && objects != nullptr && i <= rules->Size() && i <= objects->Size();
         ++i) {
      ZAXCheckRule* rule = (*rules)[i];
      if (rule == nullptr) continue;
      ZAXBatchViolation v;
      v.code = rule->GetRuleCode().ConvertToChar();
      v.severity = Clamp(rule->GetSeverity());
      v.fixable = rule->IsFixable() != 0;
      v.shortMessage = rule->GetShortMessage().ConvertToChar();
      v.message = rule->GetErrorMessage().ConvertToChar();
      ZAXBaseUnknown* object = (*objects)[i];
      if (object != nullptr && object->IsAKindOf("ZAXSampleObject") != 0) {
        v.objectName = static_cast<ZAXSampleObject*>(object)->GetName();
      } else {
        v.documentLevel = true;
      }
      owners.push_back(object);
      result.violations.push_back(v);
    }

    // [check-report]
    if (settings.quiet) {
      report.NonVerboseWriteAfterCheck(0);
    } else {
      report.WriteAfterCheck(0);
    }
    result.checkText = Join(report.GetReportandFlush(0, 0));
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
      result.cleanText = Join(report.GetReportandFlush(0, 0));
      if (settings.html) result.cleanHtml = Items(report.GetReportandFlush(1, 1));
    }
    // [clean-report]
  }  // the report releases the objects and deletes the rules here

  std::vector<std::pair<std::string, const void*>> left;
  if (settings.clean) {
    // A second check, without report file or output, tells what the clean left.
    ZAXCheckReport verify(nullptr, 1, settings.repairOnly ? 1 : 0);
    verify.SetChkRepReportFormat(75186);  // neither text nor HTML
    Configure(verify, settings);
    (void)ZAXExampleRunChecks(&verify, document);
    const auto registered = Registered(verify);
    left.assign(registered.begin(), registered.end());
    ZAXListPtrZAXCheckRule* rules = verify.GetRuleList();
    for (int i = 1; rules != nullptr && i <= rules->Size(); ++i) {
      if ((*rules)[i] != nullptr) Count(result.remainingByCode, (*rules)[i]->GetRuleCode().ConvertToChar());
    }
  } else {
    for (std::size_t i = 0; i < owners.size(); ++i) left.emplace_back(result.violations[i].code, owners[i]);
    for (const ZAXBatchViolation& v : result.violations) Count(result.remainingByCode, v.code);
  }
  for (const auto& entry : result.remainingByCode) result.remaining += entry.second;
  // Corrected: the rule was fixable and its code no longer holds on the same object.
  for (std::size_t i = 0; i < owners.size(); ++i) {
    ZAXBatchViolation& v = result.violations[i];
    const bool stillThere =
        std::find(left.begin(), left.end(), std::make_pair(v.code, owners[i])) != left.end();
    v.corrected = settings.clean && v.fixable && !stillThere;
  }

  if (settings.clean) {
    if (settings.beforeSave) settings.beforeSave(result);
    (void)MarkAfterRUX(document);
    std::string saveError;
    if (settings.backup && !CopyFile(path, path + ".bak")) {
      result.saveError = "cannot keep a backup '" + path + ".bak'";
    } else if (!ZAXSampleSaveDocument(*document, path, saveError)) {
      result.saveError = saveError;
    }
  }
  document->Release();
  return result;
}
