// The machine-readable and browser outputs of a batch run: the SARIF 2.1.0 log and the HTML page.
#pragma once

#include <string>
#include <vector>

#include "ZAXBatchRun.h"

// SARIF level of a severity (clamped into 0..3): 0 "note", 1 "warning", 2 and 3 "error".
const char* ZAXBatchSarifLevel(int severity);

// The SARIF 2.1.0 log of a run: one run whose driver lists `activeCodes` as its rules (catalogue
// severity, domain and keywords, documentation link as helpUri), and one result per violation of each
// processed document. `exitCode` goes into the invocation.
std::string ZAXBatchSarif(const std::vector<ZAXBatchDocumentResult>& documents,
                          const std::vector<std::string>& activeCodes, const ZAXBatchSettings& settings,
                          int exitCode);

// `text` with & < > " ' written as character references.
std::string ZAXBatchHtmlEscape(const std::string& text);

// A whole HTML page (doctype, charset, title) holding the check and clean fragments of each document.
// The library inserts rule messages into its HTML as they are; the page writes them as text (every
// occurrence of a message holding markup characters is escaped in the fragments), and a content
// security policy forbids scripts on the page.
std::string ZAXBatchHtmlPage(const std::vector<ZAXBatchDocumentResult>& documents);
