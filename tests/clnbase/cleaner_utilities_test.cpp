// The batch-mode flag, the normalisation of repository names and the message texts read through
// read_ChkRepMsg.
#include <gtest/gtest.h>

#include <string>

#include "CheckRepTrace.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXMsgCatalog.h"
#include "ZAXTestSupport.h"

namespace {

// Catches a flag that is clamped to 0/1 or starts non-zero, and a trace that calls any non-1 value an
// activation.
TEST(UtilitiesRUXMode, StoresAnyValueAndTracesActivation) {
  EXPECT_EQ(IsRUXRunning(), 0);
  zax_test::TraceCapture trace(CheckRepTrace);
  std::string seen;
  for (unsigned char mode : {1, 2, 0, 255, 1}) {
    SetRUXMode(mode);
    seen += std::to_string(IsRUXRunning()) + " ";
  }
  EXPECT_EQ(seen, "1 2 0 255 1 ");
  EXPECT_EQ(trace.Text(),
            "--- ZAXCleanerUtilities:SetRUXMode activation\n"
            "--- ZAXCleanerUtilities:SetRUXMode Des-activation\n"
            "--- ZAXCleanerUtilities:SetRUXMode Des-activation\n"
            "--- ZAXCleanerUtilities:SetRUXMode Des-activation\n"
            "--- ZAXCleanerUtilities:SetRUXMode activation\n");
}

// Catches a mapping that ignores case or blanks the wrong way, that accepts the catalogue's own
// database names, that restores the blanks of a refused name, or that traces other lines.
TEST(UtilitiesRepositoryName, MapsCallerNamesOntoCatalogueNames) {
  struct Case {
    const char* input;
    const char* name;
    long result;
    const char* traceLine;
  } cases[] = {
      {"ORVEX", "File", S_OK, "--- ZAXCleanerUtilities:GetValidRepositoryName <ORVEX> -> <File>"},
      {"", "File", S_OK, "--- ZAXCleanerUtilities:GetValidRepositoryName <> -> <File>"},
      {"   ", "File", S_OK, "--- ZAXCleanerUtilities:GetValidRepositoryName <> -> <File>"},
      {" File ", "File", S_OK, "--- ZAXCleanerUtilities:GetValidRepositoryName <File> -> <File>"},
      {"PL M1", "TARVIN5", S_OK, "--- ZAXCleanerUtilities:GetValidRepositoryName <PLM1> -> <TARVIN5>"},
      {"IPD", "TARVIN5", S_OK, "--- ZAXCleanerUtilities:GetValidRepositoryName <IPD> -> <TARVIN5>"},
      {"TST", "TARVIN5", S_OK, "--- ZAXCleanerUtilities:GetValidRepositoryName <TST> -> <TARVIN5>"},
      {"TARVIN5", "TARVIN5", E_FAIL,
       "*** ZAXCleanerUtilities:GetValidRepositoryName - Not Supported RepositoryName<TARVIN5>"},
      {"TAR VIN", "TARVIN", E_FAIL,
       "*** ZAXCleanerUtilities:GetValidRepositoryName - Not Supported RepositoryName<TARVIN>"},
      {"plm1", "plm1", E_FAIL,
       "*** ZAXCleanerUtilities:GetValidRepositoryName - Not Supported RepositoryName<plm1>"},
      {"\tFile", "\tFile", E_FAIL,
       "*** ZAXCleanerUtilities:GetValidRepositoryName - Not Supported RepositoryName<\tFile>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("<") + c.input + ">");
    zax_test::TraceCapture trace(CheckRepTrace);
    ZAXUnicodeString name(c.input);
    EXPECT_EQ(GetValidRepositoryName(name), c.result);
    EXPECT_STREQ(name.ConvertToChar(), c.name);
    EXPECT_EQ(trace.Text(), std::string(c.traceLine) + "\n");
  }
}

// Points the catalogue search at a folder of the test's own, and restores it.
class UtilitiesReadMessage : public ::testing::Test {
 protected:
  void SetUp() override {
    zax_test::WriteFile(dir.File("UtilTest.msgcat"),
                        "Plain = \"  Plain text, blanks kept \";\n"
                        "Greeting = \"Hello {1} and {2}\";\n"
                        "Empty = \"\";\n");
    ZAXMsgCatalog::SetSearchPath(dir.Path().c_str());
  }
  void TearDown() override { ZAXMsgCatalog::SetSearchPath(nullptr); }
  zax_test::TempDir dir;
};

// Catches a text that is altered, parameters substituted when the array is null or the count is 0,
// a count that is not honoured, and a missing, absent or empty message that does not give the
// visible warning with its key and catalogue.
TEST_F(UtilitiesReadMessage, GivesTheTextOrAVisibleWarning) {
  ZAXUnicodeString params[2] = {ZAXUnicodeString("Ann"), ZAXUnicodeString("Bob")};
  struct Case {
    const char* key;
    const char* catalog;
    ZAXUnicodeString* params;
    int count;
    const char* expected;
  } cases[] = {
      {"Plain", "UtilTest", nullptr, 1, "  Plain text, blanks kept "},
      {"Greeting", "UtilTest", params, 2, "Hello Ann and Bob"},
      {"Greeting", "UtilTest", params, 1, "Hello Ann and {2}"},
      {"Greeting", "UtilTest", params, 0, "Hello {1} and {2}"},
      {"Greeting", "UtilTest", nullptr, 1, "Hello {1} and {2}"},
      {"Absent", "UtilTest", nullptr, 1, "Warning: No Absent tag in UtilTest ZAXNls file ..."},
      {"Empty", "UtilTest", nullptr, 1, "Warning: No Empty tag in UtilTest ZAXNls file ..."},
      {"MESS_NOERR", "GenHtmlCheckRep", nullptr, 1,
       "Warning: No MESS_NOERR tag in GenHtmlCheckRep ZAXNls file ..."},
      {"", "", nullptr, 1, "Warning: No  tag in  ZAXNls file ..."},
  };
  zax_test::TraceCapture trace(CheckRepTrace);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.catalog) + "/" + c.key + "/" + std::to_string(c.count));
    const ZAXUnicodeString text = read_ChkRepMsg(ZAXString(c.key), ZAXString(c.catalog), c.params, c.count);
    EXPECT_STREQ(text.ConvertToChar(), c.expected);
  }
  EXPECT_EQ(trace.Text(), "");
}

}  // namespace
