// The machine-readable and browser outputs of a batch run: the SARIF 2.1.0 log and the HTML page.
#pragma once

#include <string>
#include <vector>

#include "ZAXBatchRun.h"

// SARIF level of a severity (clamped into 0..3): 0 "note", 1 "warning", 2 and 3 "error".
const char* ZAXBatchSarifLevel(int severity);

// The word of a severity (clamped into 0..3) used by every output of the tool (terminal, SARIF
// properties, HTML, JSON): 0 "info", 1 "warning", 2 "error", 3 "critical".
const char* ZAXBatchSeverityWord(int severity);

// A stable fingerprint of a finding (16 hex digits): code, document path as given (lexically
// normalised), and object name (none for a document-level finding). The same finding has the same fingerprint
// on every run and machine.
std::string ZAXBatchFingerprint(const std::string& document, const ZAXBatchViolation& violation);

// The document path as the fingerprint reads it: lexically normalised, generic separators.
std::string ZAXBatchNormalPath(const std::string& document);

// ZAXBatchFingerprint of a path already normalised by ZAXBatchNormalPath (one normalisation per
// document instead of one per finding).
std::string ZAXBatchFingerprintOfNormal(const std::string& normalPath, const ZAXBatchViolation& violation);

// What a loaded rule module says of the rule of a code, for the outputs.
struct ZAXBatchRuleText {
  std::string code;
  std::string title;
  std::string description;
  bool fixable = false;
  std::string module;  // name of the module implementing it
};

// The SARIF 2.1.0 log of a run: one run whose driver lists `ruleCodes` as its rules (catalogue
// severity, domain and tags; title, full description and help from `texts` where a module implements
// the code; documentation link as helpUri), one result per violation of each processed document (a
// corrected violation is a result of kind "pass"), artifact URIs relative to the base "ROOT", and a
// tool notification for each document that could not be read. `exitCode` goes into the invocation.
// Invalid UTF-8 in any text is replaced by U+FFFD.
std::string ZAXBatchSarif(const std::vector<ZAXBatchDocumentResult>& documents,
                          const std::vector<std::string>& ruleCodes,
                          const std::vector<ZAXBatchRuleText>& texts, const ZAXBatchSettings& settings,
                          int exitCode);

// ZAXBatchSarif as chunks whose concatenation is the log, so that a large log is never copied into
// one string.
std::vector<std::string> ZAXBatchSarifChunks(const std::vector<ZAXBatchDocumentResult>& documents,
                                             const std::vector<std::string>& ruleCodes,
                                             const std::vector<ZAXBatchRuleText>& texts,
                                             const ZAXBatchSettings& settings, int exitCode);

// `text` with & < > " ' written as character references.
std::string ZAXBatchHtmlEscape(const std::string& text);

// A whole HTML page of the run (doctype, charset, title): an overview (documents, findings by severity,
// fixable, corrected, remaining), bar charts of the findings by code and by domain as inline SVG, a
// severity legend, and one section per document that folds open, listing each finding with its
// severity colour, its state (corrected or remaining) and a link to its code's documentation (from
// `settings`), and holding the library's own check and clean fragments in a folded part. Every value is
// escaped; the page has no script, and its content security policy forbids scripts.
std::string ZAXBatchHtmlPage(const std::vector<ZAXBatchDocumentResult>& documents,
                             const ZAXBatchSettings& settings);

// ZAXBatchHtmlPage as chunks whose concatenation is the page, the documents' sections made on a few
// threads. Every chunk begins and ends between two ASCII characters, so that ZAXValidUtf8 of each
// chunk is the chunk of ZAXValidUtf8 of the page.
std::vector<std::string> ZAXBatchHtmlPageChunks(const std::vector<ZAXBatchDocumentResult>& documents,
                                                const ZAXBatchSettings& settings);
