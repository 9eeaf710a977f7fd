// The module state and its test reset: values fixed at the first call stay fixed in production (the
// environment changing afterwards does not move them) and are read again only after the reset, which
// also clears the guard, the batch flag, the trace depth and the shared lists, and releases the guard's
// document.
#include <gtest/gtest.h>

#include <string>

#include "CheckRepStaticInfo.h"
#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXClnBaseTesting.h"
#include "ZAXDocument.h"
#include "ZAXTestSupport.h"

namespace {

// The active codes after SetActiveErrorsList with an empty list: the external code alone, or "".
std::string ListExternalCode() {
  ZAXCheckReport report(nullptr, 1, 0);
  report.SetActiveErrorsList(ZAXListValZAXUnicodeString());
  const ZAXListValZAXUnicodeString codes = report.BuildListFromCustomization();
  return codes.Size() == 1 ? codes[1].ConvertToChar() : "";
}

// The number of rows of a new catalogue.
int CatalogueRows() {
  CheckRepStaticInfo catalogue;
  ZAXListValZAXUnicodeString codes;
  ZAXRawCollint severities;
  for (int severity = 0; severity <= 3; ++severity) severities.Append(severity);
  (void)catalogue.GetListValidError("File", severities, codes);
  return codes.Size();
}

class ModuleState : public ::testing::Test {
 protected:
  zax_test::ScopedEnv _newError{"CHECKREP_NEW_ERROR", nullptr};
  zax_test::ScopedEnv _newCleaner{"NEW_CLEANER_CODE", nullptr};
  zax_test::ScopedEnv _utk{"CHECKREP_PS_UTK", nullptr};
};

}  // namespace

// Catches a first-call value read again at later calls (production must keep it), or a reset that does
// not make the next call read the environment again.
TEST_F(ModuleState, FirstCallValuesStayUntilTheReset) {
  const int mainRows = CatalogueRows();  // fixes the test-extension switch: off
  zax_test::ScopedEnv newError("CHECKREP_NEW_ERROR", "NEW_1");
  ASSERT_EQ(ListExternalCode(), "NEW_1");  // fixes the list's external code
  char product[] = "a.ZAXPART";
  char model[] = "a.MODEL";
  ASSERT_EQ(IsFileValid(model, 1, 0), 0);  // fixes the extension table without ".MODEL"

  zax_test::ScopedEnv other("CHECKREP_NEW_ERROR", "NEW_2");
  zax_test::ScopedEnv utk("CHECKREP_PS_UTK", "1");
  EXPECT_EQ(ListExternalCode(), "NEW_1");
  EXPECT_EQ(CatalogueRows(), mainRows);
  EXPECT_EQ(IsFileValid(model, 1, 1), 0);

  ZAXClnBaseTesting::ResetModuleState();
  EXPECT_EQ(ListExternalCode(), "NEW_2");
  EXPECT_GT(CatalogueRows(), mainRows);
  EXPECT_EQ(IsFileValid(model, 1, 1), 6);
  EXPECT_EQ(IsFileValid(product, 1, 0), 3);
}

// Catches process-wide values that survive the reset: the guard's document and mode, the batch flags,
// the trace depth and the statistics lists.
TEST_F(ModuleState, ResetClearsTheStateAndReleasesTheGuardsDocument) {
  auto* document = new ZAXDocument();  // the test's reference
  ZAXClnBaseTesting::SetCheckedDocument(document);
  document->AddRef();  // the guard's reference, as SetZAXDoc takes it
  ZAXClnBaseTesting::SetTestedRuleMode(1);
  ZAXClnBaseTesting::SetReportRUXMode(1);
  ZAXClnBaseTesting::SetCodeUnderCheck("X");
  ZAXClnBaseTesting::EditAccumulators().ruleCodes.Append("X");
  ZAXClnBaseTesting::EditAccumulators().fixable.Append(1);
  SetRUXMode(1);
  (void)ChkRepRgIncr(3);

  ZAXClnBaseTesting::ResetModuleState();
  EXPECT_EQ(ZAXClnBaseTesting::Guard().checkedDocument, nullptr);
  EXPECT_EQ(document->Release(), 0u);  // the guard's reference was released by the reset
  EXPECT_EQ(ZAXClnBaseTesting::Guard().testedRuleMode, 0);
  EXPECT_EQ(ZAXClnBaseTesting::Guard().reportRUXMode, 0);
  EXPECT_STREQ(ZAXClnBaseTesting::Guard().codeUnderCheck.ConvertToChar(), "NoCode");
  EXPECT_EQ(ZAXClnBaseTesting::ReadAccumulators().ruleCodes.Size() +
                ZAXClnBaseTesting::ReadAccumulators().fixable.Size(),
            0);
  EXPECT_EQ(IsRUXRunning(), 0);
  EXPECT_EQ(ChkRepRgIncr(0), 0);
}
