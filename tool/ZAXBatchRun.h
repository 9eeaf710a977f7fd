// One document of a batch check-and-clean run, and the settings shared by all documents of the run.
//
// A document is loaded, checked, described and saved through the rule module that claims its file
// (ZAXModuleLoader). Runs on the caller's thread; one ZAXCheckReport is alive at a time (the library
// requires it).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ZAXModuleLoader;
struct ZAXLoadedModule;
struct ZAXBatchDocumentResult;

// The settings of a run, as the command line gave them.
struct ZAXBatchSettings {
  std::string repository = "File";  // normalised by GetValidRepositoryName before use
  std::vector<int> severities;      // authorised severities; empty: all
  bool repairOnly = false;
  std::string adminList;   // administrator's error-list file; empty: CHECKREP_ERROR_LIST as set
  std::string reportFile;  // one report file for all documents; empty: "<document>.report.txt"
  // The library builds the report texts under the name `reportFile` but appends nothing to that file:
  // the caller writes it, with the bytes of ZAXBatchReportFileText.
  bool callerWritesReport = false;
  std::string creationDate;
  std::string docPath;
  std::string basicDocPath;
  bool clean = false;
  bool quiet = false;
  bool backup = true;
  bool html = false;  // collect the HTML fragments
  // Code selection (--select, --ignore), expanded to catalogue codes; `hasSelection` false: all codes.
  bool hasSelection = false;
  std::vector<std::string> selected;
  std::vector<std::string> ignored;
  const ZAXModuleLoader* modules = nullptr;  // the run's rule modules, not owned; null: none
  std::vector<std::string> moduleOptions;    // "key=value" texts handed to the modules
  double timeLimitSeconds = 0;               // per-document limit handed to the modules; 0: none
  bool diff = false;                         // with clean: show the changes as a unified diff, save nothing
  bool allowHardLinks = false;               // save a document that has other hard links
  // Called with the document's result just before a clean saves it; may be empty.
  std::function<void(const ZAXBatchDocumentResult&)> beforeSave;
};

// One violation found by the check, with what the clean made of it.
struct ZAXBatchViolation {
  std::string code;
  short severity = 0;  // clamped into 0..3
  bool fixable = false;
  bool corrected = false;
  std::string shortMessage;
  std::string message;
  std::string objectName;  // the object's name as its module describes it; "" for the document itself
  long line = 0;           // 1-based line of the object in the file; 0 when unknown
  long column = 0;         // 1-based column; 0 when unknown
  bool documentLevel = false;
};

struct ZAXBatchDocumentResult {
  std::string path;
  std::string module;  // name of the module that read the document; "" when none claims it
  std::string reportFile;
  std::string error;  // a one-line input error; the document was not processed when set
  std::vector<ZAXBatchViolation> violations;
  int remaining =
      0;  // violations found by the check that follows the clean (the check's own count without clean)
  int guardState = 0;  // IsObjModifiedInCheckMode: 0, 1 (a rule modified the document) or 2
  std::vector<std::pair<std::string, int>> remainingByCode;
  std::string checkText;
  std::string cleanText;
  std::vector<std::string> checkHtml;
  std::vector<std::string> cleanHtml;
  std::string saveError;   // set when --clean could not save the document
  bool saved = false;      // the clean changed the document and it was saved
  bool fromCache = false;  // the findings come from the cache (--cache): nothing was read, checked or written
  std::string saveNote;    // a remark on the save (e.g. the first backup kept), may be empty
  std::string diffText;    // with settings.diff: what the save would change (unified diff), may be empty
};

// The report file of `document` under `settings`.
std::string ZAXBatchReportFileFor(const ZAXBatchSettings& settings, const std::string& document);

// The bytes the library appends to the report file for `result` (ZAXBatchProcess under `settings`): the
// check text and, with settings.clean unless settings.quiet, the clean text, each ended by a line feed;
// nothing for a document that was not checked (`error` set).
std::string ZAXBatchReportFileText(const ZAXBatchSettings& settings, const ZAXBatchDocumentResult& result);

// ZAXBatchReportFileText as up to four pieces to be written end to end, views of `result`'s texts and
// of static line feeds (valid while `result` is unchanged). Answers how many of `parts` are filled.
std::size_t ZAXBatchReportFileParts(const ZAXBatchSettings& settings, const ZAXBatchDocumentResult& result,
                                    std::string_view (&parts)[4]);

// Checks (and with settings.clean cleans, stamps and saves) the document `path` through the module of
// settings.modules that claims it. A file no module claims, or that its module cannot load or check,
// gives a result whose `error` says why.
ZAXBatchDocumentResult ZAXBatchProcess(const ZAXBatchSettings& settings, const std::string& path);

// The active codes of the run in catalogue order (codes outside the catalogue last).
std::vector<std::string> ZAXBatchActiveCodes(const ZAXBatchSettings& settings);
