// One document of a batch check-and-clean run, and the settings shared by all documents of the run.
//
// Runs on the caller's thread; one ZAXCheckReport is alive at a time (the library requires it).
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ZAXBatchDocumentResult;

// The settings of a run, as the command line gave them.
struct ZAXBatchSettings {
  std::string repository = "File";  // normalised by GetValidRepositoryName before use
  std::vector<int> severities;      // authorised severities; empty: all
  bool repairOnly = false;
  std::string adminList;   // administrator's error-list file; empty: CHECKREP_ERROR_LIST as set
  std::string reportFile;  // one report file for all documents; empty: "<document>.report.txt"
  std::string creationDate;
  std::string docPath;
  std::string basicDocPath;
  bool clean = false;
  bool quiet = false;
  bool backup = true;
  bool html = false;  // collect the HTML fragments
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
  std::string objectName;  // the object's name when checked; "" for the document itself
  bool documentLevel = false;
};

struct ZAXBatchDocumentResult {
  std::string path;
  std::string reportFile;
  std::string error;  // a one-line input error; the document was not processed when set
  std::vector<ZAXBatchViolation> violations;
  int remaining =
      0;  // violations found by the check that follows the clean (the check's own count without clean)
  std::vector<std::pair<std::string, int>> remainingByCode;
  int guardState = 0;  // IsObjModifiedInCheckMode: 0, 1 (a rule modified the document) or 2
  std::string checkText;
  std::string cleanText;
  std::vector<std::string> checkHtml;
  std::vector<std::string> cleanHtml;
  std::string saveError;  // set when --clean could not save the document
};

// The report file of `document` under `settings`.
std::string ZAXBatchReportFileFor(const ZAXBatchSettings& settings, const std::string& document);

// Checks (and with settings.clean cleans, stamps and saves) the document `path`.
ZAXBatchDocumentResult ZAXBatchProcess(const ZAXBatchSettings& settings, const std::string& path);

// The active codes of the run in catalogue order (codes outside the catalogue last).
std::vector<std::string> ZAXBatchActiveCodes(const ZAXBatchSettings& settings);
