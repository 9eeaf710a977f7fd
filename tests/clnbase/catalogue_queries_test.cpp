// Queries and filters of the error-code catalogue: the name listings in their four filter
// combinations, the code listings and their result codes, the single-code lookups and the filters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CatalogueTestPeer.h"
#include "CheckRepStaticInfo.h"
#include "CheckRepTrace.h"
#include "ZAXTestSupport.h"

namespace {

using zax_test::CraftedCatalogue;
using zax_test::Ints;
using zax_test::Join;
using zax_test::Strings;

// A small catalogue that separates the listing steps: C2 applies to no repository (one-filter steps
// skip it, the two-filter step does not), "Beta" is a substring of C3's tag "Betamax" (only the
// two-filter step matches substrings), and C1 occurs twice.
std::vector<zax_test::CraftedRow> ListingRows() {
  return {
      {"C1", 2, 1, 0, 0, "Dom A", "Alpha,Beta"}, {"C2", 0, 0, 0, 0, "Dom B", "Alpha"},
      {"C3", 1, 0, 1, 1, "Dom C", "Betamax"},    {"C4", 2, 0, 0, 1, "Dom A", "Gamma"},
      {"C1", 3, 0, 1, 0, "Dom C", "Alpha"},
  };
}

enum Listing { kDomains, kKeywords, kSeverities };

std::string List(CheckRepStaticInfo& catalogue, Listing listing, const std::vector<std::string>& first,
                 const std::vector<std::string>& second) {
  ZAXListValZAXUnicodeString out = Strings({"stale"});
  switch (listing) {
    case kDomains:
      catalogue.GetDomainNames(Strings(first), Strings(second), out);
      break;
    case kKeywords:
      catalogue.GetKeyWordsNames(Strings(first), Strings(second), out);
      break;
    case kSeverities:
      catalogue.GetSeveretyNames(Strings(first), Strings(second), out);
      break;
  }
  return Join(out, "|");
}

}  // namespace

// Catches a listing step that tests repositories where it should not (or the reverse), matches tags
// exactly where it should match substrings (or the reverse), or lists a value twice.
TEST(CatalogueListings, FourFilterCombinationsOfTheThreeListings) {
  struct Case {
    Listing listing;
    std::vector<std::string> first;
    std::vector<std::string> second;
    const char* expected;
  };
  const Case cases[] = {
      // Domains: first filter severity texts, second keywords.
      {kDomains, {}, {}, "Dom A|Dom B|Dom C"},
      {kDomains, {"0", "1"}, {}, "Dom C"},  // C2 (severity 0) applies nowhere
      {kDomains, {"2"}, {}, "Dom A"},
      {kDomains, {}, {"Alpha"}, "Dom A|Dom C"},
      {kDomains, {}, {"Beta"}, "Dom A"},      // exact tag: not C3's "Betamax"
      {kDomains, {"0"}, {"Alpha"}, "Dom B"},  // no repository test
      {kDomains, {"1"}, {"Beta"}, "Dom C"},   // substring of "Betamax"
      {kDomains, {"x"}, {"Alpha"}, "Dom B"},  // no number reads as 0
      {kDomains, {"3", "2"}, {"Gamma", "Alpha"}, "Dom A|Dom C"},
      // Keywords: first filter severity texts, second domains.
      {kKeywords, {}, {}, "Alpha|Beta|Betamax|Gamma"},
      {kKeywords, {"0"}, {}, ""},
      {kKeywords, {"2"}, {}, "Alpha|Beta|Gamma"},
      {kKeywords, {}, {"Dom B"}, ""},
      {kKeywords, {}, {"Dom C"}, "Betamax|Alpha"},
      {kKeywords, {"1"}, {"Dom C"}, "Beta|Betamax"},
      {kKeywords, {"0"}, {"Dom B"}, "Alpha"},
      // Severities: first filter domains, second keywords.
      {kSeverities, {}, {}, "2|0|1|3"},
      {kSeverities, {"Dom A"}, {}, "2"},
      {kSeverities, {"Dom B"}, {}, ""},
      {kSeverities, {}, {"Alpha"}, "2|3"},
      {kSeverities, {"Dom B"}, {"Alpha"}, "0"},
      {kSeverities, {"Dom C", "Dom A"}, {"Beta"}, "2|1"},
  };
  CraftedCatalogue catalogue(ListingRows());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.listing) + " [" + Join(Strings(c.first)) + "] [" + Join(Strings(c.second)) +
                 "]");
    EXPECT_EQ(c.expected, List(catalogue, c.listing, c.first, c.second));
  }
}

// Catches listings over the real catalogue that disagree with the code listings they serve.
TEST(CatalogueListings, RealCatalogueCombinations) {
  CheckRepStaticInfo catalogue;
  const std::string specification = zax_test::TagText("Specification");
  const std::string academia = zax_test::TagText("Academia");
  // The three severity-0 rows: DOC_1 and TPO_10 (TARVIN only), SKT_16 ("File" only).
  EXPECT_EQ("Check and Clean|Topology|Sketching", List(catalogue, kDomains, {"0"}, {}));
  EXPECT_EQ("Specification Modelling", List(catalogue, kDomains, {}, {academia}));
  EXPECT_EQ("Specification Modelling", List(catalogue, kDomains, {"2"}, {academia}));
  EXPECT_EQ("", List(catalogue, kDomains, {"1"}, {academia}));
  EXPECT_EQ("2", List(catalogue, kSeverities, {"Specification Modelling"}, {academia}));
  // Tags of the severity-2 rows of "Specification Modelling", in the order of the full tag listing.
  std::string expected;
  ZAXListValZAXUnicodeString all;
  catalogue.GetKeyWordsNames(Strings({}), Strings({}), all);
  for (int i = 1; i <= all.Size(); ++i) {
    const std::string tag = all[i].ConvertToChar();
    for (const char* wanted : {"Specification", "GhostLinks", "Update", "PCS", "Academia"}) {
      if (tag == zax_test::TagText(wanted)) expected += (expected.empty() ? "" : "|") + tag;
    }
  }
  EXPECT_EQ(expected, List(catalogue, kKeywords, {"2"}, {"Specification Modelling"}));
  // Every domain listed for severity 0 and keyword "Specification" owns such a row.
  ZAXListValZAXUnicodeString domains = Strings({});
  catalogue.GetDomainNames(Strings({"0"}), Strings({specification}), domains);
  EXPECT_EQ("Check and Clean,Topology,Sketching", Join(domains));
}

// Catches a listing that answers from inconsistent columns instead of failing with its Error line.
TEST(CatalogueListings, InconsistentColumnsGiveEmptyListsAndErrorLines) {
  CraftedCatalogue catalogue(ListingRows());
  CheckRepStaticInfoTestPeer(catalogue).TarvinFlags().Append(1);
  zax_test::TraceCapture trace(CheckRepTrace);
  EXPECT_EQ("", List(catalogue, kDomains, {}, {}));
  EXPECT_EQ("", List(catalogue, kKeywords, {}, {}));
  EXPECT_EQ("", List(catalogue, kSeverities, {}, {}));
  for (const char* line :
       {"<** CheckRepStaticInfo:GetDomainNames - Rc=9", "<** CheckRepStaticInfo:GetKeyWordsNames - Rc=9",
        "<** CheckRepStaticInfo:GetSeveretyNames - Rc=9"}) {
    EXPECT_TRUE(trace.Contains(line)) << line << "\n" << trace.Text();
  }
}

// Catches a wrong order of the argument checks, a stale out list on failure, or rows that do not
// apply to the repository.
TEST(CatalogueCodeListings, GetListValidErrorResultCodes) {
  struct Case {
    const char* repository;
    std::vector<int> severities;
    bool emptyCatalogue;
    int expected;
    int count;
  };
  const Case cases[] = {
      {"File", {0, 1, 2, 3}, false, 0, 201},
      {"TARVIN5", {3, 2, 1, 0}, false, 0, 167},
      {"TARVIN", {0, 1, 2, 3}, false, 0, 171},
      {"File", {1, 1}, false, 0, 62},
      {"PLM1", {0, 1, 2, 3}, false, 2, 0},
      {"file", {0}, false, 2, 0},
      {"File", {}, false, 5, 0},
      {"File", {0, 4}, false, 3, 0},
      {"File", {-1}, false, 3, 0},
      {"PLM1", {}, false, 5, 0},
      {"PLM1", {4}, false, 3, 0},
      {"File", {0, 1, 2, 3}, true, 1, 0},
      {"PLM1", {}, true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.repository) + " expecting " + std::to_string(c.expected));
    CheckRepStaticInfo catalogue;
    if (c.emptyCatalogue) catalogue.FilterMainListsBasedOnAdmFile(0, Strings({}));
    ZAXListValZAXUnicodeString codes = Strings({"stale"});
    EXPECT_EQ(c.expected, catalogue.GetListValidError(c.repository, Ints(c.severities), codes));
    EXPECT_EQ(c.count, codes.Size());
  }
}

// Catches codes listed out of catalogue order or a row counted for the wrong flag column.
TEST(CatalogueCodeListings, ValidCodesComeInCatalogueOrder) {
  CheckRepStaticInfo catalogue;
  CheckRepStaticInfoTestPeer peer(catalogue);
  ZAXListValZAXUnicodeString expected;
  for (int r = 1; r <= peer.Rows(); ++r) {
    if (peer.TarvinFlags()[r] != 0 && peer.Severities()[r] >= 2) expected.Append(peer.Codes()[r]);
  }
  ZAXListValZAXUnicodeString codes;
  ASSERT_EQ(0, catalogue.GetListValidError("TARVIN", Ints({3, 2}), codes));
  EXPECT_EQ(Join(expected), Join(codes));
  EXPECT_EQ(127, codes.Size());
}

// Catches keyword filters that stop at the first match, de-duplicate codes, or test the repository.
TEST(CatalogueCodeListings, DomainOrKeywordWiseListing) {
  CheckRepStaticInfo catalogue;
  CheckRepStaticInfoTestPeer peer(catalogue);
  const std::string specification = zax_test::TagText("Specification");
  const std::string update = zax_test::TagText("Update");

  ZAXListValZAXUnicodeString codes;
  ASSERT_EQ(0, catalogue.GetListValidErrorDomainOrKeyWordWise("TARVIN", Strings({specification, update}),
                                                              codes, 2));
  ASSERT_EQ(315 + 79, codes.Size());
  EXPECT_EQ("DOC_0", std::string(codes[1].ConvertToChar()));
  EXPECT_EQ("DOC_0", std::string(codes[316].ConvertToChar()));  // first Update row, listed a second time
  EXPECT_EQ(2, codes.NbOccur("DOC_0"));

  // Domain mode, filter entry by filter entry; the repository is not a row filter ("SKT_16" applies
  // to "File" only).
  ASSERT_EQ(0, catalogue.GetListValidErrorDomainOrKeyWordWise(
                   "TARVIN", Strings({"Sketching", "Check and Clean"}), codes, 1));
  EXPECT_NE(0, codes.Locate("SKT_16", 1));
  EXPECT_EQ("SKT_0", std::string(codes[1].ConvertToChar()).substr(0, 5));
  EXPECT_EQ("DOC_5", std::string(codes[codes.Size()].ConvertToChar()));

  ASSERT_EQ(0, catalogue.GetListValidErrorDomainOrKeyWordWise("File", Strings({"Sketching"}), codes, 3));
  EXPECT_EQ(0, codes.Size());  // unknown mode: emptied, nothing listed

  zax_test::TraceCapture trace(CheckRepTrace);
  codes = Strings({"kept"});
  EXPECT_EQ(3, catalogue.GetListValidErrorDomainOrKeyWordWise("", Strings({"Sketching"}), codes, 1));
  EXPECT_EQ(2, catalogue.GetListValidErrorDomainOrKeyWordWise("PLM1", Strings({"Sketching"}), codes, 1));
  EXPECT_EQ("kept", Join(codes));
  EXPECT_TRUE(trace.Contains("<** CheckRepStaticInfo:GetListValidErrorDomainOrKeyWordWise - Rc=3"));
  EXPECT_TRUE(trace.Contains("<** CheckRepStaticInfo:GetListValidErrorDomainOrKeyWordWise - Rc=2"));
  trace.Clear();
  ASSERT_EQ(0, catalogue.GetListValidErrorDomainOrKeyWordWise("File", Strings({update}), codes, 2));
  EXPECT_EQ(
      "--> CheckRepStaticInfo:GetListValidErrorDomainOrKeyWordWise\n"
      "  --- PLM Support <File>\n"
      "  --- Filter with 1 KeyWords\n"
      "<-- CheckRepStaticInfo:GetListValidErrorDomainOrKeyWordWise 79 Filtered errors\n",
      trace.Text());
  (void)peer;
}

// Catches lookups that do not reset their outputs, or that see a later row of a repeated code.
TEST(CatalogueLookups, GetInfoAndDomainLevel) {
  zax_test::ScopedEnv utk("CHECKREP_PS_UTK", "1");
  CheckRepStaticInfo catalogue;
  int severity = 9, tarvin5 = 9;
  ZAXUnicodeString domain("stale");
  ZAXListValZAXUnicodeString keywords = Strings({"stale"});
  zax_test::TraceCapture trace(CheckRepTrace);
  catalogue.GetInfo("NoCode", severity, domain, tarvin5, keywords);
  EXPECT_EQ("0||0|0", std::to_string(severity) + "|" + domain.ConvertToChar() + "|" +
                          std::to_string(tarvin5) + "|" + std::to_string(keywords.Size()));
  EXPECT_EQ(
      "--> CheckRepStaticInfo:GetInfo for Error ID <NoCode>\n"
      "<** CheckRepStaticInfo:GetInfo : Cannot Locate Error ID <NoCode>\n",
      trace.Text());

  catalogue.GetInfo("DOC_4", severity, domain, tarvin5, keywords);  // repeated by a test row
  EXPECT_EQ(
      "1|Check and Clean|1|" + zax_test::TagText("GhostLinks") + "," + zax_test::TagText("Specification"),
      std::to_string(severity) + "|" + domain.ConvertToChar() + "|" + std::to_string(tarvin5) + "|" +
          Join(keywords, "#"));

  struct Case {
    const char* code;
    HRESULT result;
    const char* domain;
    int level;
  };
  const Case cases[] = {
      {"DOC_3", S_OK, "Check and Clean", 0},
      {"OBM_0", S_OK, "Object Modelling", 1},
      {"TPO_0", S_OK, "Topology", 2},
      {"PDF_0", S_OK, "Solid Modelling", 3},
      {"ASM_30", S_OK, "Assembly Modelling", 4},
      {"NoCode", E_FAIL, "before", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ZAXUnicodeString found("before");
    int level = -1;
    EXPECT_EQ(c.result, catalogue.GetDomainAndLevelfromError(c.code, found, level));
    EXPECT_EQ(c.domain, std::string(found.ConvertToChar()));
    EXPECT_EQ(c.level, level);
  }
  trace.Clear();
  ZAXUnicodeString found;
  int level = 0;
  (void)catalogue.GetDomainAndLevelfromError("OBM_0", found, level);
  (void)catalogue.GetDomainAndLevelfromError("NoCode", found, level);
  EXPECT_EQ(
      "--- CheckRepStaticInfo:GetDomainAndLevelfromError : OBM_0 rule - domain is <Object Modelling> - "
      "Domainlevel is "
      "<1>\n"
      "*** CheckRepStaticInfo:GetDomainAndLevelfromError Fail: <NoCode> is not in the list of valid rule "
      "codes.\n",
      trace.Text());
}

// Catches an administrator's filter that keeps catalogue order instead of list order, drops
// duplicates, treats an empty keep-list as "keep all", or removes only the first row of a code.
TEST(CatalogueFilters, AdministratorListFilter) {
  zax_test::ScopedEnv utk("CHECKREP_PS_UTK", "1");
  struct Case {
    int allBut;
    std::vector<std::string> codes;
    const char* expected;  // rows, or their count after '#'
  };
  const Case cases[] = {
      {0, {"OBM_0", "NOPE", "DOC_3", "OBM_0"}, "OBM_0 3 0/1/1,DOC_3 2 1/1/1,OBM_0 3 0/1/1"},
      {0, {"DOC_3"}, "DOC_3 2 1/1/1"},  // the first row of a repeated code
      {0, {}, "#0"},
      {1, {}, "#327"},
      {1, {"DOC_3", "NOPE"}, "#325"},  // both rows of DOC_3
      {7, {"DOC_3", "DOC_4", "PDF_0", "OBM_0"}, "#320"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.allBut) + " " + Join(Strings(c.codes)));
    CheckRepStaticInfo catalogue;
    CheckRepStaticInfoTestPeer peer(catalogue);
    const std::string before = peer.Render();
    catalogue.FilterMainListsBasedOnAdmFile(c.allBut, Strings(c.codes));
    EXPECT_EQ(0, peer.AreAllListsValid(nullptr));
    std::string rows;
    if (c.expected[0] == '#') {
      rows = "#" + std::to_string(peer.Rows());
    } else {
      for (int r = 1; r <= peer.Rows(); ++r) {
        rows += std::string(r > 1 ? "," : "") + peer.Codes()[r].ConvertToChar() + " " +
                std::to_string(peer.Severities()[r]) + " " + std::to_string(peer.FileFlags()[r]) + "/" +
                std::to_string(peer.Tarvin5Flags()[r]) + "/" + std::to_string(peer.TarvinFlags()[r]);
      }
    }
    EXPECT_EQ(c.expected, rows);
    if (c.allBut != 0) {
      // The rows kept are the others, in their order.
      std::string expected;
      std::string line;
      for (char ch : before) {
        line += ch;
        if (ch != '\n') continue;
        const std::string code = line.substr(0, line.find(' '));
        bool listed = false;
        for (const std::string& dropped : c.codes) listed = listed || dropped == code;
        if (!listed) expected += line;
        line.clear();
      }
      EXPECT_EQ(expected, peer.Render());
    }
  }
}

// Catches a Leave line that counts rows instead of the entries of the given list.
TEST(CatalogueFilters, AdministratorFilterTrace) {
  CheckRepStaticInfo catalogue;
  zax_test::TraceCapture trace(CheckRepTrace);
  catalogue.FilterMainListsBasedOnAdmFile(0, Strings({"DOC_3", "NOPE", "OTHER"}));
  EXPECT_EQ(
      "--> CheckRepStaticInfo:FilterMainListsBasedOnAdmFile\n"
      "<-- CheckRepStaticInfo:FilterMainListsBasedOnAdmFile -> 3 errors\n",
      trace.Text());
}

// Catches a repository filter that keeps flags other than 1, compares names loosely, or breaks
// when applied after the administrator's filter.
TEST(CatalogueFilters, RepositoryFilter) {
  struct Case {
    const char* repository;
    int rows;
  };
  const Case cases[] = {{"File", 201}, {"TARVIN5", 167}, {"TARVIN", 171},
                        {"PLM1", 317}, {"", 317},        {"tarvin", 317}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.repository);
    CheckRepStaticInfo catalogue;
    CheckRepStaticInfoTestPeer peer(catalogue);
    catalogue.FilterMainListsBasedOnPDMType(c.repository);
    EXPECT_EQ(c.rows, peer.Rows());
    EXPECT_EQ(0, peer.AreAllListsValid(nullptr));
  }

  // A flag of 2 counts as "applies" for the code listing but is not kept by the filter.
  CraftedCatalogue crafted(
      {{"A_1", 1, 2, 0, 0, "D", "K"}, {"A_2", 1, 1, 0, 0, "D", "K"}, {"A_3", 1, 0, 1, 1, "D", "K"}});
  ZAXListValZAXUnicodeString codes;
  ASSERT_EQ(0, crafted.GetListValidError("File", Ints({1}), codes));
  EXPECT_EQ("A_1,A_2", Join(codes));
  zax_test::TraceCapture trace(CheckRepTrace);
  crafted.FilterMainListsBasedOnPDMType("File");
  EXPECT_EQ("A_2 1 1/0/0 D|K\n", CheckRepStaticInfoTestPeer(crafted).Render());
  EXPECT_EQ(
      "--> CheckRepStaticInfo:FilterMainListsBasedOnPDMType : Type = <File>\n"
      "<-- CheckRepStaticInfo:FilterMainListsBasedOnPDMType\n",
      trace.Text());

  // Filters chain: each works on what the previous one left.
  CheckRepStaticInfo chained;
  chained.FilterMainListsBasedOnAdmFile(0, Strings({"DOC_1", "DOC_3", "SKT_16", "OBM_0"}));
  chained.FilterMainListsBasedOnPDMType("TARVIN");
  chained.FilterMainListsBasedOnAdmFile(1, Strings({"OBM_0"}));
  ZAXListValZAXUnicodeString left;
  ASSERT_EQ(0, chained.GetListValidError("TARVIN", Ints({0, 1, 2, 3}), left));
  EXPECT_EQ("DOC_1,DOC_3", Join(left));
}
