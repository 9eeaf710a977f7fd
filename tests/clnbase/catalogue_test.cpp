// The error-code catalogue as a whole: its figures seen through the public queries, with and without
// the test rows; the once-per-process test variable; keyword display texts; copies; the consistency
// check and its fatal path; the keyword splitter.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "CatalogueTestPeer.h"
#include "CheckRepStaticInfo.h"
#include "CheckRepTrace.h"
#include "ZAXMsgCatalog.h"
#include "ZAXTestSupport.h"

namespace {

using zax_test::Join;
using zax_test::Strings;

ZAXRawCollint AllSeverities() { return zax_test::Ints({0, 1, 2, 3}); }

int CountOf(const ZAXListValZAXUnicodeString& list, const ZAXUnicodeString& value) {
  return list.NbOccur(value);
}

// The census of the rows (taken domain by domain over `domains`) and of their severities, appended to
// `text`; answers the distinct codes.
ZAXListValZAXUnicodeString CensusOfRows(CheckRepStaticInfo& catalogue, ZAXListValZAXUnicodeString& domains,
                                        std::string& text) {
  ZAXListValZAXUnicodeString rows;
  (void)catalogue.GetListValidErrorDomainOrKeyWordWise("File", domains, rows, 1);
  ZAXListValZAXUnicodeString distinct = rows;
  distinct.RemoveDuplicates();
  text += "rows " + std::to_string(rows.Size()) + " distinct " + std::to_string(distinct.Size()) + "\n";

  std::map<int, int> severities;
  for (int i = 1; i <= distinct.Size(); ++i) {
    int severity = -1, tarvin5 = -1;
    ZAXUnicodeString domain;
    ZAXListValZAXUnicodeString keywords;
    catalogue.GetInfo(distinct[i], severity, domain, tarvin5, keywords);
    ++severities[severity];
  }
  text += "severity";
  for (const auto& [severity, count] : severities)
    text += " " + std::to_string(severity) + ":" + std::to_string(count);
  text += "\n";
  return distinct;
}

// The census of the three repositories (sizes, per-severity lists, and which codes each holds), appended
// to `text`.
void CensusOfRepositories(CheckRepStaticInfo& catalogue, const ZAXListValZAXUnicodeString& distinct,
                          std::string& text) {
  std::map<std::string, ZAXListValZAXUnicodeString> byRepository;
  for (const char* repository : {"File", "TARVIN5", "TARVIN"}) {
    ZAXListValZAXUnicodeString& all = byRepository[repository];
    EXPECT_EQ(0, catalogue.GetListValidError(repository, AllSeverities(), all));
    text += std::string(repository) + " " + std::to_string(all.Size()) + " =";
    int sum = 0;
    for (int severity = 0; severity <= 3; ++severity) {
      ZAXListValZAXUnicodeString one;
      EXPECT_EQ(0, catalogue.GetListValidError(repository, zax_test::Ints({severity}), one));
      sum += one.Size();
      text += " " + std::to_string(severity) + ":" + std::to_string(one.Size());
    }
    text += sum == all.Size() ? "\n" : " (severity lists do not add up)\n";
  }

  std::map<std::string, int> flags;
  for (int i = 1; i <= distinct.Size(); ++i) {
    std::string key;
    for (const char* repository : {"File", "TARVIN5", "TARVIN"}) {
      key += byRepository[repository].Locate(distinct[i], 1) != 0 ? "1" : "0";
    }
    ++flags[key];
  }
  text += "flags";
  for (const auto& [key, count] : flags) text += " " + key + ":" + std::to_string(count);
  text += "\n";
}

// The census of the domains, the keyword tags, the severity names and the cleaning tiers, appended to
// `text`.
void CensusOfDomainsAndTags(CheckRepStaticInfo& catalogue, ZAXListValZAXUnicodeString& domains,
                            std::string& text) {
  const ZAXListValZAXUnicodeString none;
  int largest = 0;
  for (int d = 1; d <= domains.Size(); ++d) {
    ZAXListValZAXUnicodeString owned;
    (void)catalogue.GetListValidErrorDomainOrKeyWordWise("TARVIN", Strings({domains[d].ConvertToChar()}),
                                                         owned, 1);
    largest = std::max(largest, owned.Size());
  }
  text += "domains " + std::to_string(domains.Size()) + " largest " + std::to_string(largest) + "\n";

  ZAXListValZAXUnicodeString tags;
  catalogue.GetKeyWordsNames(none, none, tags);
  text += "tags " + std::to_string(tags.Size()) + ":";
  for (const char* tag :
       {"Specification", "GhostLinks", "Update", "PCS", "LinksMngt", "Academia", "Geometry", "forUTK"}) {
    const std::string display = zax_test::TagText(tag);
    ZAXListValZAXUnicodeString tagged;
    if (tags.Locate(ZAXUnicodeString(display), 1) != 0) {
      (void)catalogue.GetListValidErrorDomainOrKeyWordWise("File", Strings({display}), tagged, 2);
    }
    text += " " + std::string(tag) + ":" + std::to_string(tagged.Size());
  }
  text += "\n";

  ZAXListValZAXUnicodeString severityNames;
  catalogue.GetSeveretyNames(none, none, severityNames);
  text += "severity order " + Join(severityNames) + "\n";

  std::map<int, int> tiers;
  for (int d = 1; d <= domains.Size(); ++d) {
    ZAXListValZAXUnicodeString owned;
    (void)catalogue.GetListValidErrorDomainOrKeyWordWise("File", Strings({domains[d].ConvertToChar()}), owned,
                                                         1);
    ZAXUnicodeString domain;
    int level = -1;
    EXPECT_EQ(S_OK, catalogue.GetDomainAndLevelfromError(owned[1], domain, level));
    EXPECT_TRUE(domain == domains[d]);
    ++tiers[level];
  }
  text += "tiers";
  for (const auto& [level, count] : tiers) text += " " + std::to_string(level) + ":" + std::to_string(count);
  text += "\n";
}

// Every figure of a catalogue, measured through its public queries only, rendered as one text.
std::string TakeCensus(CheckRepStaticInfo& catalogue) {
  const ZAXListValZAXUnicodeString none;
  std::string text;
  // Every row, domain by domain: the domain listing without filters tests no repository.
  ZAXListValZAXUnicodeString domains;
  catalogue.GetDomainNames(none, none, domains);
  const ZAXListValZAXUnicodeString distinct = CensusOfRows(catalogue, domains, text);
  CensusOfRepositories(catalogue, distinct, text);
  CensusOfDomainsAndTags(catalogue, domains, text);
  return text;
}

// Rows left by a filter, counted through the domain listing (which tests no repository).
int RowsOf(CheckRepStaticInfo& catalogue) {
  const ZAXListValZAXUnicodeString none;
  ZAXListValZAXUnicodeString domains, rows;
  catalogue.GetDomainNames(none, none, domains);
  (void)catalogue.GetListValidErrorDomainOrKeyWordWise("File", domains, rows, 1);
  return rows.Size();
}

}  // namespace

// Catches any drift of the compiled-in data or of a query over it: every figure of the main table.
TEST(CatalogueFigures, MainTableThroughPublicQueries) {
  zax_test::ScopedEnv utk("CHECKREP_PS_UTK", nullptr);
  CheckRepStaticInfo catalogue;
  EXPECT_EQ(
      "rows 317 distinct 317\n"
      "severity 0:3 1:91 2:137 3:86\n"
      "File 201 = 0:1 1:62 2:84 3:54\n"
      "TARVIN5 167 = 0:2 1:42 2:74 3:49\n"
      "TARVIN 171 = 0:2 1:42 2:76 3:51\n"
      "flags 000:1 011:115 100:145 101:4 111:52\n"
      "domains 33 largest 93\n"
      "tags 7: Specification:315 GhostLinks:96 Update:79 PCS:30 LinksMngt:6 Academia:1 Geometry:1 forUTK:0\n"
      "severity order 2,0,1,3\n"
      "tiers 0:12 1:3 2:4 3:4 4:10\n",
      TakeCensus(catalogue));
}

// Catches test rows that are missing, misplaced before the main table (lookups would then see them
// first), or a conditional "TARVIN5" row that is not switched on.
TEST(CatalogueFigures, TestRowsWithTheVariable) {
  zax_test::ScopedEnv utk("CHECKREP_PS_UTK", "1");
  CheckRepStaticInfo catalogue;
  EXPECT_EQ(
      "rows 327 distinct 324\n"
      "severity 0:4 1:93 2:139 3:88\n"
      "File 208 = 0:2 1:64 2:86 3:56\n"
      "TARVIN5 178 = 0:3 1:44 2:79 3:52\n"
      "TARVIN 181 = 0:3 1:44 2:80 3:54\n"
      "flags 000:1 011:115 100:144 101:3 111:61\n"
      "domains 33 largest 95\n"
      "tags 8: Specification:322 GhostLinks:97 Update:81 PCS:32 LinksMngt:7 Academia:1 Geometry:1 forUTK:7\n"
      "severity order 2,0,1,3\n"
      "tiers 0:12 1:3 2:4 3:4 4:10\n",
      TakeCensus(catalogue));

  // The repeated codes: lookups see the main row, full scans see both rows.
  ZAXListValZAXUnicodeString file, tarvin, severity3;
  ASSERT_EQ(0, catalogue.GetListValidError("File", AllSeverities(), file));
  ASSERT_EQ(0, catalogue.GetListValidError("TARVIN", AllSeverities(), tarvin));
  ASSERT_EQ(0, catalogue.GetListValidError("TARVIN", zax_test::Ints({3}), severity3));
  std::string repeated;
  for (const char* code : {"DOC_3", "DOC_4", "PDF_0"}) {
    repeated += std::string(code) + " File:" + std::to_string(CountOf(file, code)) +
                " TARVIN:" + std::to_string(CountOf(tarvin, code)) + "\n";
  }
  EXPECT_EQ("DOC_3 File:1 TARVIN:2\nDOC_4 File:1 TARVIN:2\nPDF_0 File:1 TARVIN:1\n", repeated);
  EXPECT_EQ(1, CountOf(severity3, "DOC_3"));  // only the test row of DOC_3 has severity 3

  int severity = -1, tarvin5 = -1;
  ZAXUnicodeString domain;
  ZAXListValZAXUnicodeString keywords;
  catalogue.GetInfo("DOC_3", severity, domain, tarvin5, keywords);
  EXPECT_EQ("2 Check and Clean 1 " + zax_test::TagText("Specification"),
            std::to_string(severity) + " " + domain.ConvertToChar() + " " + std::to_string(tarvin5) + " " +
                Join(keywords));
  catalogue.GetInfo("PDS_3", severity, domain, tarvin5, keywords);
  EXPECT_EQ(1, tarvin5);

  // The new codes carry "forUTK" and apply everywhere.
  ZAXListValZAXUnicodeString forUtk;
  ASSERT_EQ(0, catalogue.GetListValidErrorDomainOrKeyWordWise("File", Strings({zax_test::TagText("forUTK")}),
                                                              forUtk, 2));
  EXPECT_EQ("PDS_35,SKT_33,SRF_34,DRW_35,KNR_31,TPO_32,ASM_30", Join(forUtk));
  for (int i = 1; i <= forUtk.Size(); ++i) {
    SCOPED_TRACE(forUtk[i].ConvertToChar());
    EXPECT_EQ(1, CountOf(file, forUtk[i]));
    EXPECT_EQ(1, CountOf(tarvin, forUtk[i]));
  }
}

// Catches a test variable read at every construction instead of once per process.
TEST(CatalogueExtension, VariableSetAfterTheFirstConstructionIsIgnored) {
  zax_test::ScopedEnv unset("CHECKREP_PS_UTK", nullptr);
  { CheckRepStaticInfo first; }
  zax_test::ScopedEnv set("CHECKREP_PS_UTK", "1");
  CheckRepStaticInfo second;
  EXPECT_EQ(317, RowsOf(second));
  int severity = -1, tarvin5 = -1;
  ZAXUnicodeString domain;
  ZAXListValZAXUnicodeString keywords;
  second.GetInfo("PDS_3", severity, domain, tarvin5, keywords);
  EXPECT_EQ(0, tarvin5);
}

// Catches the converse: test rows that vanish once the variable is unset.
TEST(CatalogueExtension, VariableUnsetAfterTheFirstConstructionKeepsTheRows) {
  {
    zax_test::ScopedEnv set("CHECKREP_PS_UTK", "");  // defined, even empty
    CheckRepStaticInfo first;
    EXPECT_EQ(327, RowsOf(first));
  }
  zax_test::ScopedEnv unset("CHECKREP_PS_UTK", nullptr);
  CheckRepStaticInfo second;
  EXPECT_EQ(327, RowsOf(second));
}

// Catches tags translated out of order, a lost separator, or a missing message dropped instead of
// replaced by the reader's warning text.
TEST(CatalogueConstruction, KeywordEntriesBecomeDisplayTextsInTagOrder) {
  zax_test::ScopedEnv utk("CHECKREP_PS_UTK", nullptr);
  zax_test::TempDir dir;
  zax_test::WriteFile(dir.File("ZAXCheckReport.msgcat"),
                      "CheckRepStaticInfo.Update = \"MAJ\";\n"
                      "CheckRepStaticInfo.PCS = \"Produit\";\n");
  ZAXMsgCatalog::SetSearchPath(dir.Path().c_str());
  CheckRepStaticInfo catalogue;
  ZAXMsgCatalog::SetSearchPath(nullptr);

  const std::string missingSpecification =
      "Warning: No CheckRepStaticInfo.Specification tag in ZAXCheckReport ZAXNls file ...";
  std::string entries;
  for (const char* code : {"DOC_0", "SPM_16", "OBM_13"}) {
    int severity = 0, tarvin5 = 0;
    ZAXUnicodeString domain;
    ZAXListValZAXUnicodeString keywords;
    catalogue.GetInfo(code, severity, domain, tarvin5, keywords);
    entries += std::string(code) + "=" + Join(keywords, "|") + "\n";
  }
  // DOC_0 "Specification,Update", SPM_16 "PCS,Update,GhostLinks,Specification", OBM_13 "Specification".
  EXPECT_EQ("DOC_0=" + missingSpecification + ",MAJ\n" + "SPM_16=Produit,MAJ," +
                "Warning: No CheckRepStaticInfo.GhostLinks tag in ZAXCheckReport ZAXNls file ...," +
                missingSpecification + "\n" + "OBM_13=" + missingSpecification + "\n",
            entries);
}

// Catches shared rows that outlive the texts they were translated from: after the message catalogues
// are searched elsewhere the next catalogue shows the new texts, and the old ones once the search path
// is back; the trace shows the same lines for a construction that builds the rows and one that shares them.
TEST(CatalogueConstruction, SharedRowsFollowTheMessageCatalogues) {
  zax_test::ScopedEnv utk("CHECKREP_PS_UTK", nullptr);
  const auto keywordsOf = [](const char* code) {
    CheckRepStaticInfo catalogue;
    int severity = 0, tarvin5 = 0;
    ZAXUnicodeString domain;
    ZAXListValZAXUnicodeString keywords;
    catalogue.GetInfo(code, severity, domain, tarvin5, keywords);
    return Join(keywords, "|");
  };
  const std::string shipped = keywordsOf("DOC_0");
  zax_test::TempDir dir;
  zax_test::WriteFile(dir.File("ZAXCheckReport.msgcat"),
                      "CheckRepStaticInfo.Update = \"MAJ\";\nCheckRepStaticInfo.Specification = \"Spec\";\n");
  ZAXMsgCatalog::SetSearchPath(dir.Path().c_str());
  EXPECT_EQ("Spec,MAJ", keywordsOf("DOC_0"));
  ZAXMsgCatalog::ResetCache();  // the next catalogue builds the rows, the one after it shares them
  std::string traces[2];
  for (std::string& text : traces) {
    zax_test::TraceCapture trace(CheckRepTrace);
    (void)keywordsOf("DOC_0");
    text = trace.Text();
  }
  EXPECT_EQ(traces[0], traces[1]);
  ZAXMsgCatalog::SetSearchPath(nullptr);
  EXPECT_EQ(shipped, keywordsOf("DOC_0"));
  EXPECT_NE(shipped, "Spec,MAJ");
}

// Catches an unbalanced or missing construction trace.
TEST(CatalogueConstruction, TracesEnterAndLeaveWithTheRowCount) {
  zax_test::ScopedEnv utk("CHECKREP_PS_UTK", nullptr);
  zax_test::TraceCapture trace(CheckRepTrace);
  CheckRepStaticInfo catalogue;
  EXPECT_EQ(
      "--> CheckRepStaticInfo:CheckRepStaticInfo\n"
      "<-- CheckRepStaticInfo:CheckRepStaticInfo -> 317 errors\n",
      trace.Text());
}

// Catches an assignment that merges into the target's columns instead of replacing them, and a copy
// that shares or loses rows.
TEST(CatalogueCopy, CopyAndAssignmentReproduceTheSourceExactly) {
  CheckRepStaticInfo full;
  CheckRepStaticInfo small;
  small.FilterMainListsBasedOnAdmFile(0, Strings({"OBM_0", "DOC_3"}));

  CheckRepStaticInfo copy(full);
  EXPECT_EQ(CheckRepStaticInfoTestPeer(full).Render(), CheckRepStaticInfoTestPeer(copy).Render());

  copy = small;  // onto a bigger catalogue
  CheckRepStaticInfoTestPeer peer(copy);
  EXPECT_EQ(CheckRepStaticInfoTestPeer(small).Render(), peer.Render());
  EXPECT_EQ(2, peer.Rows());
  EXPECT_EQ(0, peer.AreAllListsValid(nullptr));

  // The copy is independent of its source.
  small.FilterMainListsBasedOnAdmFile(1, Strings({"OBM_0"}));
  EXPECT_EQ(2, peer.Rows());
  const CheckRepStaticInfo& alias = copy;
  copy = alias;
  EXPECT_EQ(2, peer.Rows());
}

// Catches a wrong precedence among the result codes (the last column mismatch wins, also over an
// unknown name) and a repository name compared loosely.
TEST(CatalogueConsistency, AreAllListsValidResultCodes) {
  struct Case {
    const char* name;    // null: no repository
    const char* longer;  // columns given one more element
    int expected;
  };
  const Case cases[] = {
      {nullptr, "", 0},   {"File", "", 0},     {"TARVIN5", "", 0}, {"TARVIN", "", 0}, {"PLM1", "", 2},
      {"file", "", 2},    {" File", "", 2},    {"", "", 2},        {nullptr, "S", 3}, {nullptr, "F", 5},
      {nullptr, "5", 6},  {nullptr, "D", 7},   {nullptr, "K", 8},  {nullptr, "T", 9}, {"PLM1", "S", 3},
      {nullptr, "SD", 7}, {nullptr, "SFK", 8}, {"File", "TS", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name != nullptr ? c.name : "(null)") + " / " + c.longer);
    CheckRepStaticInfo catalogue;
    CheckRepStaticInfoTestPeer peer(catalogue);
    for (const char* column = c.longer; *column != '\0'; ++column) {
      switch (*column) {
        case 'S':
          peer.Severities().Append(1);
          break;
        case 'F':
          peer.FileFlags().Append(1);
          break;
        case '5':
          peer.Tarvin5Flags().Append(1);
          break;
        case 'T':
          peer.TarvinFlags().Append(1);
          break;
        case 'D':
          peer.Domains().Append("D");
          break;
        case 'K':
          peer.Keywords().Append("K");
          break;
      }
    }
    ZAXUnicodeString name(c.name);
    EXPECT_EQ(c.expected, peer.AreAllListsValid(c.name != nullptr ? &name : nullptr));
  }
}

// Catches a failure reported without its diagnostic lines, or a success that traces.
TEST(CatalogueConsistency, FailureTraceLines) {
  CheckRepStaticInfo catalogue;
  CheckRepStaticInfoTestPeer peer(catalogue);
  zax_test::TraceCapture trace(CheckRepTrace);
  ZAXUnicodeString file("File");
  EXPECT_EQ(0, peer.AreAllListsValid(&file));
  EXPECT_EQ("", trace.Text());

  peer.Domains().Append("extra");
  ZAXUnicodeString plm("PLM1");
  EXPECT_EQ(7, peer.AreAllListsValid(&plm));
  EXPECT_EQ(7, peer.AreAllListsValid(nullptr));
  EXPECT_EQ(
      "--> Invalid List definition for PDM <PLM1>\n"
      "  --- Sizeof ErrorCode <317> Sev <317> \n"
      "  ---        FILE <317> TARV <317>\n"
      "  ---        Domain <318> Kwd <317>\n"
      "<-- Invalid List definition RC=7\n"
      "--- Invalid List definition .. NULL PDM\n"
      "--- Sizeof ErrorCode <317> Sev <317> \n"
      "---        FILE <317> TARV <317>\n"
      "---        Domain <318> Kwd <317>\n"
      "<-- Invalid List definition RC=7\n",
      trace.Text());
}

// Catches a constructor that goes on with columns of unequal length instead of stopping the process.
TEST(CatalogueConsistencyDeathTest, UnequalColumnsAreFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto build = [] {
    zax_test::CraftedCatalogue broken(Strings({"AAA_1", "AAA_2"}), zax_test::Ints({1}),
                                      zax_test::Ints({1, 1}), zax_test::Ints({0, 0}), zax_test::Ints({0, 0}),
                                      Strings({"D", "D"}), Strings({"K", "K"}));
  };
  EXPECT_DEATH(build(), "AreAllListsValid.*CheckRepErrorStaticDefinition");
}

// Catches a crafted catalogue with equal columns being refused.
TEST(CatalogueConsistency, CraftedCatalogueWithEqualColumnsIsBuilt) {
  zax_test::CraftedCatalogue crafted({{"AAA_1", 2, 1, 0, 0, "Dom", "Alpha,Beta"}});
  CheckRepStaticInfoTestPeer peer(crafted);
  EXPECT_EQ("AAA_1 2 1/0/0 Dom|Alpha,Beta\n", peer.Render());
}

// Catches empty tags, duplicates, trimming, and a list cleared before it is filled.
TEST(CatalogueSplitKeyWords, Cases) {
  struct Case {
    const char* before;  // tags already in the list, joined by "|"
    const char* text;
    const char* expected;  // joined by "|"
  };
  const Case cases[] = {
      {"", "", ""},          {"", "Update", "Update"}, {"", "Update,Specification", "Update|Specification"},
      {"", "A,,B,A", "A|B"}, {"", ",A,", "A"},         {"", ",,,", ""},
      {"", "A, B", "A| B"},  {"", "A ,A", "A |A"},     {"B", "A,B,C", "B|A|C"},
  };
  CheckRepStaticInfo catalogue;
  CheckRepStaticInfoTestPeer peer(catalogue);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    ZAXListValZAXUnicodeString tags;
    if (*c.before != '\0') tags.Append(c.before);
    peer.SplitKeyWords(c.text, tags);
    EXPECT_EQ(c.expected, Join(tags, "|"));
  }
}
