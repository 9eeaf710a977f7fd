// Selection of error codes and the catalogue listings of the batch tool.
#include "ZAXBatchSelect.h"

#include <algorithm>
#include <fstream>
#include <set>

#include "CheckRepStaticInfo.h"
#include "ZAXCheckReport.h"

namespace {

constexpr const char* kRepositories[] = {"File", "TARVIN5", "TARVIN"};

ZAXRawCollint AllSeverities() {
  ZAXRawCollint all;
  for (int s = 0; s <= 3; ++s) all.Append(s);
  return all;
}

std::vector<std::string> CodesOf(CheckRepStaticInfo& catalogue, const std::string& repository) {
  ZAXListValZAXUnicodeString list;
  std::vector<std::string> codes;
  if (catalogue.GetListValidError(ZAXUnicodeString(repository), AllSeverities(), list) != 0) return codes;
  for (int i = 1; i <= list.Size(); ++i) codes.emplace_back(list[i].ConvertToChar());
  return codes;
}

std::vector<std::string> SplitTags(const std::string& entry) {
  std::vector<std::string> tags;
  std::size_t start = 0;
  while (start <= entry.size()) {
    std::size_t comma = entry.find(',', start);
    if (comma == std::string::npos) comma = entry.size();
    if (comma > start) tags.push_back(entry.substr(start, comma - start));
    start = comma + 1;
  }
  return tags;
}

std::string Trimmed(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

bool IsAllBut(const std::string& word) {
  std::string lower;
  for (char c : word) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == "allbut";
}

}  // namespace

std::vector<ZAXBatchCodeInfo> ZAXBatchCatalogueCodes() {
  CheckRepStaticInfo catalogue;
  std::vector<ZAXBatchCodeInfo> infos;
  std::vector<std::vector<std::string>> byRepository;
  for (const char* repository : kRepositories) byRepository.push_back(CodesOf(catalogue, repository));
  std::set<std::string> seen;
  for (const std::vector<std::string>& codes : byRepository) {
    for (const std::string& code : codes) {
      if (!seen.insert(code).second) continue;
      ZAXBatchCodeInfo info;
      info.code = code;
      int tarvin5 = 0;
      ZAXUnicodeString domain;
      ZAXListValZAXUnicodeString keywords;
      catalogue.GetInfo(ZAXUnicodeString(code), info.severity, domain, tarvin5, keywords);
      info.domain = domain.ConvertToChar();
      if (keywords.Size() > 0) info.tags = SplitTags(keywords[1].ConvertToChar());
      for (std::size_t r = 0; r < byRepository.size(); ++r) {
        const auto& list = byRepository[r];
        if (std::find(list.begin(), list.end(), code) != list.end())
          info.repositories.push_back(kRepositories[r]);
      }
      infos.push_back(info);
    }
  }
  return infos;
}

bool ZAXBatchExpandCodes(const std::vector<std::string>& patterns, const std::string& repository,
                         std::vector<std::string>& codes, std::string& error) {
  const std::vector<ZAXBatchCodeInfo> all = ZAXBatchCatalogueCodes();
  std::set<std::string> chosen(codes.begin(), codes.end());
  std::vector<std::string> added;
  for (const std::string& pattern : patterns) {
    bool known = false;
    bool valid = false;
    for (const ZAXBatchCodeInfo& info : all) {
      if (pattern.empty() || info.code.compare(0, pattern.size(), pattern) != 0) continue;
      known = true;
      if (std::find(info.repositories.begin(), info.repositories.end(), repository) ==
          info.repositories.end())
        continue;
      valid = true;
      if (chosen.insert(info.code).second) added.push_back(info.code);
    }
    if (!known) {
      error = "unknown code or prefix '" + pattern + "' (see --list-codes)";
      return false;
    }
    if (!valid) {
      error = "code or prefix '" + pattern + "' selects no code valid in the repository '" + repository + "'";
      return false;
    }
  }
  // Catalogue order for the whole list.
  std::vector<std::string> ordered;
  for (const ZAXBatchCodeInfo& info : all) {
    if (chosen.count(info.code) != 0) ordered.push_back(info.code);
  }
  codes = ordered;
  return true;
}

bool ZAXBatchCheckAdminList(const std::string& path, const std::string& repository, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the administrator's list '" + path + "'";
    return false;
  }
  const std::vector<ZAXBatchCodeInfo> all = ZAXBatchCatalogueCodes();
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string word = Trimmed(line);
    if (word.empty() || IsAllBut(word)) continue;
    const auto found =
        std::find_if(all.begin(), all.end(), [&](const ZAXBatchCodeInfo& i) { return i.code == word; });
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (found == all.end()) {
      error = where + "unknown code '" + word + "' in the administrator's list (see --list-codes)";
      return false;
    }
    if (std::find(found->repositories.begin(), found->repositories.end(), repository) ==
        found->repositories.end()) {
      error = where + "code '" + word + "' is not valid in the repository '" + repository + "'";
      return false;
    }
  }
  return true;
}

void ZAXBatchApplySelection(ZAXCheckReport& report, bool hasSelection,
                            const std::vector<std::string>& selected,
                            const std::vector<std::string>& ignored) {
  if (!hasSelection && ignored.empty()) return;
  const ZAXListValZAXUnicodeString active = report.BuildListFromCustomization();
  ZAXListValZAXUnicodeString kept;
  for (int i = 1; i <= active.Size(); ++i) {
    const std::string code = active[i].ConvertToChar();
    const bool in = !hasSelection || std::find(selected.begin(), selected.end(), code) != selected.end();
    const bool out = std::find(ignored.begin(), ignored.end(), code) != ignored.end();
    if (in && !out) kept.Append(active[i]);
  }
  report.SetActiveErrorsList(kept);
}
