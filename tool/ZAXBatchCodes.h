// The catalogue as the batch tool prints it: --list-codes (a table, filterable) and --explain CODE.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "ZAXBatchOutputs.h"

// Filters of --list-codes; an empty filter keeps every code.
struct ZAXBatchCodeFilter {
  std::vector<std::string> domains;  // exact domain names, compared without case
  std::vector<int> severities;       // 0..3
  std::vector<std::string> tags;     // exact tags, compared without case
};

// Prints one line per catalogue code that passes `filter`: code, severity and its word, domain,
// repositories, tags, and the module implementing it ("-" when no loaded module does), under a header
// line. Answers the number of codes printed.
int ZAXBatchListCodes(const ZAXBatchCodeFilter& filter, const std::vector<ZAXBatchRuleText>& implemented,
                      std::FILE* out);

// Prints what the tool knows of `code`: catalogue facts, the documentation link of the run's settings
// (`link`, may be empty) and the implementing rule's title and description. Answers false (printing
// nothing) when `code` is not in the catalogue.
bool ZAXBatchExplainCode(const std::string& code, const std::string& link,
                         const std::vector<ZAXBatchRuleText>& implemented, std::FILE* out);
