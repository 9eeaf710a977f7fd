// Writes the error-code catalogue reference from the library's public catalogue queries:
//
//   zax_catalogue_reference <table.csv> <page.md>
//
// The CSV table has one line per code: code, severity, its flags (1/0) for the repositories "File",
// "TARVIN5" and "TARVIN", its domain, the domain's cleaning level and its keyword display texts. The
// page (Doxygen markdown, page name "catalogue") holds the counts per severity, repository and domain,
// then the same table. The reference describes the shipped catalogue: the test rows that
// "CHECKREP_PS_UTK" adds are left out. Exit status 0 on success; 1, with one line on standard error,
// when a query fails or a file cannot be written.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "CheckRepStaticInfo.h"
#include "ZAXListValZAXUnicodeString.h"
#include "ZAXRawCollint.h"
#include "ZAXUnicodeString.h"

namespace {

constexpr const char* kRepositories[3] = {"File", "TARVIN5", "TARVIN"};

// One code, as the queries answer for its first row.
struct CodeEntry {
  std::string code;
  int severity = 0;
  int repositories[3] = {0, 0, 0};  // 1 when the code applies to kRepositories[i]
  std::string domain;
  int level = 0;         // cleaning level of the domain, 1 to 4; 0 for a domain in no tier
  std::string keywords;  // keyword display texts joined by ","
};

struct DomainCount {
  std::string domain;
  int level = 0;
  int codes = 0;
};

struct Reference {
  std::vector<CodeEntry> codes;  // grouped by domain, each group in catalogue order
  int perSeverity[4] = {0, 0, 0, 0};
  int perRepository[3] = {0, 0, 0};
  std::vector<DomainCount> perDomain;  // in order of first occurrence
};

std::string Text(const ZAXUnicodeString& s) { return s.ConvertToChar(); }

// Every code once, grouped by domain: the domain-wise listing with every domain as filter. Unlike the
// per-repository listings it also yields the codes that apply to no repository.
[[nodiscard]] bool ListCodes(CheckRepStaticInfo& catalogue, Reference& reference, std::string& error) {
  ZAXListValZAXUnicodeString none;
  ZAXListValZAXUnicodeString domains;
  catalogue.GetDomainNames(none, none, domains);
  if (domains.Size() == 0) {
    error = "the catalogue lists no domain";
    return false;
  }
  ZAXListValZAXUnicodeString codes;
  const int rc =
      catalogue.GetListValidErrorDomainOrKeyWordWise(ZAXUnicodeString(kRepositories[0]), domains, codes, 1);
  if (rc != 0) {
    error = "the domain-wise listing answered " + std::to_string(rc);
    return false;
  }
  std::set<std::string> seen;
  for (int i = 1; i <= codes.Size(); ++i) {
    CodeEntry entry;
    entry.code = Text(codes[i]);
    if (seen.insert(entry.code).second) reference.codes.push_back(entry);
  }
  return true;
}

[[nodiscard]] bool Build(Reference& reference, std::string& error) {
  CheckRepStaticInfo catalogue;
  if (!ListCodes(catalogue, reference, error)) return false;

  ZAXRawCollint everySeverity;
  for (int s = 0; s <= 3; ++s) everySeverity.Append(s);
  std::set<std::string> applies[3];
  for (int r = 0; r < 3; ++r) {
    ZAXListValZAXUnicodeString codes;
    const int rc = catalogue.GetListValidError(ZAXUnicodeString(kRepositories[r]), everySeverity, codes);
    if (rc != 0 && rc != 1) {  // 1: no code applies to the repository
      error = std::string("the listing of ") + kRepositories[r] + " answered " + std::to_string(rc);
      return false;
    }
    for (int i = 1; i <= codes.Size(); ++i) applies[r].insert(Text(codes[i]));
  }

  for (CodeEntry& entry : reference.codes) {
    const ZAXUnicodeString code(entry.code.c_str());
    int severity = 0;
    int tarvin5 = 0;
    ZAXUnicodeString domain;
    ZAXListValZAXUnicodeString keywords;
    catalogue.GetInfo(code, severity, domain, tarvin5, keywords);
    int level = 0;
    ZAXUnicodeString levelDomain;
    if (catalogue.GetDomainAndLevelfromError(code, levelDomain, level) != S_OK) {
      error = "no cleaning level for " + entry.code;
      return false;
    }
    if (severity < 0 || severity > 3) {
      error = "severity " + std::to_string(severity) + " of " + entry.code + " outside 0..3";
      return false;
    }
    entry.severity = severity;
    entry.domain = Text(domain);
    entry.level = level;
    entry.keywords = keywords.Size() > 0 ? Text(keywords[1]) : std::string();
    for (int r = 0; r < 3; ++r) entry.repositories[r] = applies[r].count(entry.code) != 0 ? 1 : 0;

    ++reference.perSeverity[severity];
    for (int r = 0; r < 3; ++r) reference.perRepository[r] += entry.repositories[r];
    DomainCount* count = nullptr;
    for (DomainCount& d : reference.perDomain) {
      if (d.domain == entry.domain) count = &d;
    }
    if (count == nullptr) {
      reference.perDomain.push_back(DomainCount{entry.domain, entry.level, 0});
      count = &reference.perDomain.back();
    }
    ++count->codes;
  }
  return true;
}

std::string CsvField(const std::string& value) {
  if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char c : value) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string RenderCsv(const Reference& reference) {
  std::string csv = "code,severity,File,TARVIN5,TARVIN,domain,level,keywords\n";
  for (const CodeEntry& e : reference.codes) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string when optimising.
    csv.append(CsvField(e.code)).append(",").append(std::to_string(e.severity));
    for (int flag : e.repositories) csv.append(",").append(std::to_string(flag));
    csv.append(",").append(CsvField(e.domain)).append(",").append(std::to_string(e.level));
    csv.append(",").append(CsvField(e.keywords)).append("\n");
  }
  return csv;
}

// A table cell of the page: bars escaped, keyword separators followed by a blank.
std::string Cell(const std::string& value, bool keywordList = false) {
  std::string cell;
  for (char c : value) {
    if (c == '|') {
      cell += "\\|";
    } else if (c == '<' || c == '>' || c == '\\' || c == '@' || c == '%' || c == '#') {
      cell += std::string("\\") + c;  // Doxygen commands, markup and autolink markers
    } else {
      cell += c;
      if (keywordList && c == ',') cell += ' ';
    }
  }
  return cell;
}

std::string RenderPage(const Reference& reference) {
  const int total = static_cast<int>(reference.codes.size());
  std::string page;
  page += "# Error-code catalogue {#catalogue}\n\n";
  page += "Every error code of the catalogue `CheckRepStaticInfo`, as its public queries answer: one row\n";
  page += "per code, the test rows added by `CHECKREP_PS_UTK` left out. Generated at build time by\n";
  page +=
      "`zax_catalogue_reference`. The same table, [ZAXErrorCodeCatalogue.csv](ZAXErrorCodeCatalogue.csv),\n";
  page += "is installed beside the message catalogues (`share/ZAXClnBase/msgcatalog`).\n\n";
  page += "Codes: " + std::to_string(total) + ".\n\n";

  page += "## Codes per severity\n\n| severity | codes |\n|---|---|\n";
  for (int s = 0; s <= 3; ++s)
    page += "| " + std::to_string(s) + " | " + std::to_string(reference.perSeverity[s]) + " |\n";

  page += "\n## Codes per repository\n\nA code may apply to several repositories, or to none.\n\n";
  page += "| repository | codes |\n|---|---|\n";
  for (int r = 0; r < 3; ++r)
    page +=
        std::string("| ") + kRepositories[r] + " | " + std::to_string(reference.perRepository[r]) + " |\n";

  page += "\n## Codes per domain\n\nThe clean repairs the pairs in order of the cleaning level of their ";
  page += "code's domain, lowest first; level 0 is a domain in no cleaning tier.\n\n";
  page += "| domain | cleaning level | codes |\n|---|---|---|\n";
  for (const DomainCount& d : reference.perDomain)
    page +=
        "| " + Cell(d.domain) + " | " + std::to_string(d.level) + " | " + std::to_string(d.codes) + " |\n";

  page += "\n## Every code\n\n";
  page += "| code | severity | File | TARVIN5 | TARVIN | domain | level | keywords |\n";
  page += "|---|---|---|---|---|---|---|---|\n";
  for (const CodeEntry& e : reference.codes) {
    page += "| " + Cell(e.code) + " | " + std::to_string(e.severity);
    for (int flag : e.repositories) page += flag != 0 ? " | yes" : " | -";
    page +=
        " | " + Cell(e.domain) + " | " + std::to_string(e.level) + " | " + Cell(e.keywords, true) + " |\n";
  }
  return page;
}

[[nodiscard]] bool WriteFile(const char* path, const std::string& text) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zax_catalogue_reference <table.csv> <page.md>\n");
    return 1;
  }
  // The shipped catalogue only; read at the first construction in the process, so unset it first.
  unsetenv("CHECKREP_PS_UTK");
  Reference reference;
  std::string error;
  if (!Build(reference, error)) {
    std::fprintf(stderr, "zax_catalogue_reference: %s\n", error.c_str());
    return 1;
  }
  if (!WriteFile(argv[1], RenderCsv(reference))) {
    std::fprintf(stderr, "zax_catalogue_reference: cannot write %s\n", argv[1]);
    return 1;
  }
  if (!WriteFile(argv[2], RenderPage(reference))) {
    std::fprintf(stderr, "zax_catalogue_reference: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
