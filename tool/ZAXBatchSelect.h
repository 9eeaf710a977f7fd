// Which error codes a run checks, as the user chose them: --select and --ignore (codes and code
// prefixes), the administrator's list checked against the catalogue, and the catalogue listing and
// explanation that --list-codes and --explain print.
#pragma once

#include <string>
#include <vector>

class ZAXCheckReport;

// One code of the catalogue with what the tool tells of it.
struct ZAXBatchCodeInfo {
  std::string code;
  int severity = 0;
  std::string domain;
  std::vector<std::string> repositories;  // catalogue repositories where the code applies
  std::vector<std::string> tags;
};

// Every code of the catalogue, in catalogue order, once each.
std::vector<ZAXBatchCodeInfo> ZAXBatchCatalogueCodes();

// Expands `patterns` (codes or code prefixes, as "OBM" or "OBM_1": a pattern selects every code that
// begins with it) against the codes of the catalogue that apply to `repository` (a catalogue name:
// "File", "TARVIN5", "TARVIN"). Appends the selected codes to `codes` in catalogue order, once each.
// Answers true; false with `error` naming the first pattern that selects no code of the catalogue
// ("unknown code or prefix 'XYZ_9'") or none valid in the repository.
bool ZAXBatchExpandCodes(const std::vector<std::string>& patterns, const std::string& repository,
                         std::vector<std::string>& codes, std::string& error);

// Checks the administrator's error-list file `path` the way the library reads it (one code a line,
// blanks trimmed, an optional "AllBut" line): every listed code must be a catalogue code valid in
// `repository`. Answers true; false with `error` naming the file, the line and the code. A file that
// cannot be read is an error too.
bool ZAXBatchCheckAdminList(const std::string& path, const std::string& repository, std::string& error);

// Narrows the active codes of `report` (after BuildListOfErrors) to those in `selected` (when
// `hasSelection`) and not in `ignored`. Leaves the report as it is when there is nothing to apply.
void ZAXBatchApplySelection(ZAXCheckReport& report, bool hasSelection,
                            const std::vector<std::string>& selected,
                            const std::vector<std::string>& ignored);
