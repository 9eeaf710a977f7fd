// Tests of the guide's self-cleaning object through the real check report: the clean driver finds
// the cleaner by QueryInterface(IID_ZAXICleanObject) on the object itself, the repair is made and
// said, every reference the driver takes is given back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZAXCheckReport.h"
#include "ZAXDocument.h"
#include "ZAXGuideHole.h"

namespace {

std::string CleanMessages(ZAXCheckReport& report) {
  std::string messages;
  const ZAXListValZAXUnicodeString all = report.GetAllCleanMessage(0);
  for (int i = 1; i <= all.Size(); ++i) messages += std::string(all[i].ConvertToChar()) + "\n";
  return messages;
}

}  // namespace

// Catches an object whose QueryInterface does not hand out its own cleaner (the clean driver would
// then find nothing to call), and one that answers an interface it does not have.
TEST(GuideCleaner, AnswersTheCleanInterfaceItself) {
  ZAXGuideHole* hole = new ZAXGuideHole("H1", -2);
  void* answer = nullptr;
  ASSERT_EQ(hole->QueryInterface(IID_ZAXICleanObject, &answer), S_OK);
  EXPECT_EQ(answer, static_cast<ZAXICleanObject*>(hole));
  EXPECT_EQ(hole->GetRefCount(), 2u);
  static_cast<ZAXICleanObject*>(answer)->Release();
  EXPECT_EQ(hole->QueryInterface(IID_ZAXBaseUnknown, &answer), S_OK);
  static_cast<ZAXBaseUnknown*>(answer)->Release();
  EXPECT_EQ(hole->QueryInterface(IID_ZAXDocument, &answer), E_NOINTERFACE);
  EXPECT_EQ(answer, nullptr);
  EXPECT_EQ(hole->GetRefCount(), 1u);
  hole->Release();
}

// Catches a clean run that does not reach the object's own cleaner, a repair that is not made or not
// said, an unconfirmed call (the run would stop at the first hole), or references kept by the report.
TEST(GuideCleaner, CleanRepairsTheHolesThroughTheReport) {
  ZAXDocument* document = new ZAXDocument();
  std::vector<ZAXGuideHole*> holes = {new ZAXGuideHole("H1", -2), new ZAXGuideHole("H2", 3),
                                      new ZAXGuideHole("H3", 0)};
  {
    ZAXCheckReport report(nullptr, 1, 0);
    report.BuildListOfErrors(ZAXUnicodeString("File"), nullptr);
    report.SetDocument(document);
    EXPECT_EQ(ZAXGuideCheckHoles(&report, holes), 2);
    EXPECT_EQ(holes[0]->GetRefCount(), 2u);  // the report holds the faulty holes
    EXPECT_EQ(holes[1]->GetRefCount(), 1u);
    report.LaunchClean();
    EXPECT_EQ(CleanMessages(report),
              "Diameter of 'H1' set to 2.000000 (was -2.000000).\n"
              "Diameter of 'H3' set to 1.000000 (was 0.000000).\n");
    EXPECT_EQ(report.GetCorrectedErrors(), 2);
    EXPECT_EQ(ZAXGuideCheckHoles(&report, holes), 0);  // nothing left to find
  }
  EXPECT_EQ(holes[0]->GetDiameter(), 2.0);
  EXPECT_EQ(holes[2]->GetDiameter(), 1.0);
  for (ZAXGuideHole* hole : holes) {
    EXPECT_EQ(hole->GetRefCount(), 1u) << hole->GetName();
    hole->Release();
  }
  document->Release();
}

// Catches a rule that runs although its code is inactive (the guard every rule asks first).
TEST(GuideCleaner, InactiveCodeChecksNothing) {
  ZAXGuideHole* hole = new ZAXGuideHole("H1", -1);
  {
    ZAXCheckReport report(nullptr, 1, 0);
    ZAXListValZAXUnicodeString none;
    none.Append(ZAXUnicodeString("MGN_3"));
    report.SetActiveErrorsList(none);
    EXPECT_EQ(ZAXGuideCheckHoles(&report, {hole}), 0);
  }
  EXPECT_EQ(hole->GetRefCount(), 1u);
  hole->Release();
}
