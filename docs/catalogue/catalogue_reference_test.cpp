// The generated catalogue reference against what the catalogue's public queries answer, computed here
// through other queries than the generator's where the API offers them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CheckRepStaticInfo.h"
#include "ZAXListValZAXUnicodeString.h"
#include "ZAXRawCollint.h"
#include "ZAXTestSupport.h"
#include "ZAXUnicodeString.h"

namespace {

constexpr const char* kRepositories[3] = {"File", "TARVIN5", "TARVIN"};

using Row = std::vector<std::string>;

// RFC 4180 lines: fields split at commas outside quotes, "" inside quotes is one quote.
std::vector<Row> ParseCsv(const std::string& text) {
  std::vector<Row> rows;
  Row row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\n') {
      row.push_back(field);
      field.clear();
      rows.push_back(row);
      row.clear();
    } else {
      field += c;
    }
  }
  if (!field.empty() || !row.empty()) rows.push_back(row);
  return rows;
}

std::set<std::string> Codes(const ZAXListValZAXUnicodeString& list) {
  std::set<std::string> codes;
  for (int i = 1; i <= list.Size(); ++i) codes.insert(list[i].ConvertToChar());
  return codes;
}

// The codes of `repository` with severity `severity`, as the per-repository listing answers.
std::set<std::string> Listed(CheckRepStaticInfo& catalogue, const char* repository, int severity) {
  ZAXRawCollint severities;
  severities.Append(severity);
  ZAXListValZAXUnicodeString codes;
  (void)catalogue.GetListValidError(ZAXUnicodeString(repository), severities, codes);
  return Codes(codes);
}

// Every code with a keyword, through the keyword-wise listing over every keyword tag.
std::set<std::string> EveryCodeByKeyword(CheckRepStaticInfo& catalogue) {
  ZAXListValZAXUnicodeString none;
  ZAXListValZAXUnicodeString tags;
  catalogue.GetKeyWordsNames(none, none, tags);
  ZAXListValZAXUnicodeString codes;
  EXPECT_EQ(0, catalogue.GetListValidErrorDomainOrKeyWordWise(ZAXUnicodeString("File"), tags, codes, 2));
  return Codes(codes);
}

class DocsCatalogueReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rows_ = ParseCsv(zax_test::ReadFile(ZAX_CATALOGUE_CSV));
    ASSERT_FALSE(rows_.empty()) << "no table at " << ZAX_CATALOGUE_CSV;
    ASSERT_EQ(Row({"code", "severity", "File", "TARVIN5", "TARVIN", "domain", "level", "keywords"}),
              rows_[0]);
    rows_.erase(rows_.begin());
    for (const Row& row : rows_) ASSERT_EQ(8u, row.size()) << "row of " << (row.empty() ? "" : row[0]);
  }

  // The reference leaves the test rows out, so the queries here must not see them either.
  zax_test::ScopedEnv noTestRows_{"CHECKREP_PS_UTK", nullptr};
  std::vector<Row> rows_;
};

// Catches a table that drops or repeats codes, among them the code that applies to no repository and
// so is missing from every per-repository listing.
TEST_F(DocsCatalogueReferenceTest, HasOneRowPerCodeOfTheCatalogue) {
  CheckRepStaticInfo catalogue;
  const std::set<std::string> expected = EveryCodeByKeyword(catalogue);
  std::set<std::string> inTable;
  for (const Row& row : rows_) EXPECT_TRUE(inTable.insert(row[0]).second) << "code listed twice: " << row[0];
  EXPECT_EQ(expected.size(), rows_.size());
  EXPECT_EQ(expected, inTable);
}

// Catches swapped repository columns and wrong severities: for every repository and severity, the
// rows flagged for the repository with that severity are exactly the codes its listing answers.
TEST_F(DocsCatalogueReferenceTest, RepositoryColumnsAndSeveritiesMatchTheListings) {
  CheckRepStaticInfo catalogue;
  for (int r = 0; r < 3; ++r) {
    for (int severity = 0; severity <= 3; ++severity) {
      SCOPED_TRACE(std::string(kRepositories[r]) + " severity " + std::to_string(severity));
      std::set<std::string> inTable;
      for (const Row& row : rows_) {
        if (row[1] == std::to_string(severity) && row[2 + r] == "1") inTable.insert(row[0]);
      }
      EXPECT_EQ(Listed(catalogue, kRepositories[r], severity), inTable);
    }
  }
}

// Catches wrong per-severity counts, in the table and on the page: codes of some repository take their
// severity from the listings, the others from GetInfo.
TEST_F(DocsCatalogueReferenceTest, CountsPerSeverityMatchTheQueries) {
  CheckRepStaticInfo catalogue;
  int expected[4] = {0, 0, 0, 0};
  std::set<std::string> inSomeRepository;
  for (int severity = 0; severity <= 3; ++severity) {
    std::set<std::string> codes;
    for (const char* repository : kRepositories) {
      for (const std::string& code : Listed(catalogue, repository, severity)) codes.insert(code);
    }
    expected[severity] = static_cast<int>(codes.size());
    inSomeRepository.insert(codes.begin(), codes.end());
  }
  for (const std::string& code : EveryCodeByKeyword(catalogue)) {
    if (inSomeRepository.count(code) != 0) continue;
    int severity = -1;
    int tarvin5 = 0;
    ZAXUnicodeString domain;
    ZAXListValZAXUnicodeString keywords;
    catalogue.GetInfo(ZAXUnicodeString(code.c_str()), severity, domain, tarvin5, keywords);
    ASSERT_TRUE(severity >= 0 && severity <= 3) << code;
    ++expected[severity];
  }

  int inTable[4] = {0, 0, 0, 0};
  for (const Row& row : rows_) {
    const int severity = std::atoi(row[1].c_str());
    ASSERT_TRUE(severity >= 0 && severity <= 3) << row[0];
    ++inTable[severity];
  }
  std::string expectedPage = "| severity | codes |\n|---|---|\n";
  for (int severity = 0; severity <= 3; ++severity) {
    SCOPED_TRACE("severity " + std::to_string(severity));
    EXPECT_EQ(expected[severity], inTable[severity]);
    expectedPage += "| " + std::to_string(severity) + " | " + std::to_string(expected[severity]) + " |\n";
  }

  const std::string page = zax_test::ReadFile(ZAX_CATALOGUE_PAGE);
  EXPECT_NE(std::string::npos, page.find("Codes: " + std::to_string(rows_.size()) + ".\n"));
  const std::size_t section = page.find("## Codes per severity\n\n");
  ASSERT_NE(std::string::npos, section);
  EXPECT_EQ(expectedPage, page.substr(section + 23, expectedPage.size()));
}

// Catches fields written under the wrong column or broken by the quoting of keyword lists: each row
// reads back as GetInfo and GetDomainAndLevelfromError answer for its code.
TEST_F(DocsCatalogueReferenceTest, RowsReadBackAsTheCodeQueriesAnswer) {
  CheckRepStaticInfo catalogue;
  for (const Row& row : rows_) {
    SCOPED_TRACE(row[0]);
    const ZAXUnicodeString code(row[0].c_str());
    int severity = -1;
    int tarvin5 = -1;
    ZAXUnicodeString domain;
    ZAXListValZAXUnicodeString keywords;
    catalogue.GetInfo(code, severity, domain, tarvin5, keywords);
    ZAXUnicodeString levelDomain;
    int level = -1;
    ASSERT_EQ(S_OK, catalogue.GetDomainAndLevelfromError(code, levelDomain, level));
    ASSERT_EQ(1, keywords.Size());
    const Row expected = {row[0],
                          std::to_string(severity),
                          row[2],
                          std::to_string(tarvin5),
                          row[4],
                          domain.ConvertToChar(),
                          std::to_string(level),
                          keywords[1].ConvertToChar()};
    EXPECT_EQ(expected, row);
  }
}

// Catches a reference that takes in the test rows when the caller's environment asks for them, and a
// generator that reports success when it cannot write its files.
TEST_F(DocsCatalogueReferenceTest, GeneratorIgnoresTheTestRowsAndFailsOnUnwritableFiles) {
  zax_test::TempDir dir;
  {
    zax_test::ScopedEnv testRows("CHECKREP_PS_UTK", "1");
    const std::string command = std::string("'") + ZAX_CATALOGUE_GENERATOR + "' '" + dir.File("t.csv") +
                                "' '" + dir.File("p.md") + "'";
    ASSERT_EQ(0, std::system(command.c_str()));
  }
  EXPECT_EQ(zax_test::ReadFile(ZAX_CATALOGUE_CSV), zax_test::ReadFile(dir.File("t.csv")));
  EXPECT_EQ(zax_test::ReadFile(ZAX_CATALOGUE_PAGE), zax_test::ReadFile(dir.File("p.md")));

  const std::string failing = std::string("'") + ZAX_CATALOGUE_GENERATOR + "' '" + dir.File("none/t.csv") +
                              "' '" + dir.File("p2.md") + "' 2>/dev/null";
  EXPECT_NE(0, std::system(failing.c_str()));
  EXPECT_EQ("", zax_test::ReadFile(dir.File("p2.md")));
}

}  // namespace
