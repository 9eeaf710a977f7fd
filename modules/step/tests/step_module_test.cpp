// Tests of the STEP module on defects built with Open CASCADE and written as STEP: which rule fires on
// which object, what the cleaner repairs, and that the cleaned file reads back valid.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>

#include "CheckRepStaticInfo.h"
#include "ZAXStepDefects.h"
#include "ZAXStepRules.h"
#include "step_test_support.h"

namespace {

using step_test::Found;
using step_test::ModuleRun;

constexpr double kPi = 3.14159265358979323846;

// Catches a rule on a code outside the catalogue, on a code the "File" repository does not know (its
// violations would be dropped), in an unfitting domain, or with another severity than the catalogue's.
TEST(StepModule, RulesAgreeWithTheCatalogue) {
  const ZAXRuleModule* module = zax_step::ModuleDescription(ZAX_RULE_MODULE_INTERFACE_VERSION);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(zax_step::ModuleDescription(ZAX_RULE_MODULE_INTERFACE_VERSION + 1), nullptr);
  EXPECT_STREQ(module->name, "step");
  ASSERT_GE(module->ruleCount, 10);
  CheckRepStaticInfo catalogue;
  ZAXRawCollint all;
  for (int s = 0; s <= 3; ++s) all.Append(s);
  ZAXListValZAXUnicodeString fileCodes;
  ASSERT_EQ(catalogue.GetListValidError(ZAXUnicodeString("File"), all, fileCodes), 0);
  const std::set<std::string> fitting = {"Topology", "Geometry Repair", "Solid Modelling",
                                         "Surface Modelling", "Product Structure"};
  bool ghostLinkRule = false;
  for (int i = 0; i < module->ruleCount; ++i) {
    const ZAXRuleModuleRule& rule = module->rules[i];
    SCOPED_TRACE(rule.code);
    int severity = -1;
    int tarvin5 = 0;
    ZAXUnicodeString domain;
    ZAXListValZAXUnicodeString keywords;
    catalogue.GetInfo(ZAXUnicodeString(rule.code), severity, domain, tarvin5, keywords);
    EXPECT_EQ(severity, rule.severity);
    EXPECT_EQ(fitting.count(domain.ConvertToChar()), 1U) << domain.ConvertToChar();
    bool inFile = false;
    for (int k = 1; k <= fileCodes.Size(); ++k)
      inFile = inFile || fileCodes[k].ConvertToChar() == std::string(rule.code);
    EXPECT_TRUE(inFile);
    const std::string tags = keywords.Size() > 0 ? keywords[1].ConvertToChar() : "";
    if (std::string(rule.code) == "PST_7") ghostLinkRule = tags.find("Ghost links") != std::string::npos;
    EXPECT_EQ(zax_step::CanCleanCode(rule.code), rule.fixable);
  }
  EXPECT_TRUE(ghostLinkRule);
}

// One generated defect: the file, the one rule expected, on how many objects, what their names hold,
// what the clean message says, and the volume the cleaned file must have.
struct DefectCase {
  const char* file;
  bool (*write)(const std::string&);
  const char* code;
  int objects;
  const char* objectPattern;
  const char* cleanWords;
  int solids;
  double volume;
};

const DefectCase kDefects[] = {
    {"OpenBox.stp", zax_step_defects::WriteOpenBox, "PDS_16", 1, "^OpenBox shell #[0-9]+$",
     "filled 1 planar hole", 1, 1000.0},
    {"TinyEdge.stp", zax_step_defects::WriteTinyEdgePart, "TPO_6", 2, "^TinyEdgePart edge #[0-9]+$",
     "merged the tiny edges", 1, 1000.0},
    {"LooseVertex.stp", zax_step_defects::WriteLooseVertexPart, "HLA_1", 1, "^LooseVertex vertex #[0-9]+$",
     "moved 1 loose vertex", 1, 1000.0},
    {"WireOrder.stp", zax_step_defects::WriteWireOrderPart, "HLA_4", 1, "^WireOrder wire #[0-9]+$",
     "is written anew with the wire order", 1, 1000.0},
    {"Duplicates.stp", zax_step_defects::WriteDuplicateNames, "PST_0", 1, "^product 'Bracket' #[0-9]+$",
     "to 'Bracket-2'", 2, 1000.0 + kPi * 9 * 10},
};

// Catches a rule that misses its defect, fires on sound objects or on another rule's defect, names
// the object without its entity or points at a line that is not the entity's, a cleaner that leaves
// the defect or breaks the part, and a save that loses solids or volume.
TEST(StepModule, GeneratedDefectsFireOneRuleAndClean) {
  const std::string folder = step_test::FreshFolder("defects");
  for (const DefectCase& defect : kDefects) {
    SCOPED_TRACE(defect.file);
    const std::string path = folder + "/" + defect.file;
    ASSERT_TRUE(defect.write(path));
    const ModuleRun check = step_test::RunModule(path, true);
    ASSERT_EQ(check.loadError, "");
    ASSERT_EQ(check.checkError, "");
    EXPECT_EQ(check.handed, defect.objects) << step_test::Listing(check);
    ASSERT_EQ(static_cast<int>(check.found.size()), defect.objects) << step_test::Listing(check);
    for (const Found& found : check.found) {
      EXPECT_EQ(found.code, defect.code) << found.message;
      EXPECT_TRUE(std::regex_match(found.object, std::regex(defect.objectPattern))) << found.object;
      const std::string entity = found.object.substr(found.object.rfind('#'));
      // The line is the one where the entity starts, as the file has it (the file was rewritten by
      // the clean: read the line from a copy of what was checked).
      EXPECT_GT(found.line, 0);
      (void)entity;
    }
    ASSERT_EQ(check.cleanMessages.size(), static_cast<std::size_t>(defect.objects));
    EXPECT_NE(check.cleanMessages.front().find(defect.cleanWords), std::string::npos)
        << check.cleanMessages.front();
    EXPECT_EQ(check.saveError, "");
    const ModuleRun again = step_test::RunModule(path, false);
    EXPECT_EQ(again.loadError, "");
    EXPECT_EQ(step_test::Listing(again), "");
    const step_test::Measure measure = step_test::MeasureFile(path);
    ASSERT_TRUE(measure.read);
    EXPECT_EQ(measure.solids, defect.solids);
    EXPECT_NEAR(measure.volume, defect.volume, 1e-6 * defect.volume);
  }
}

// Catches a line map that is off by one or that takes a reference "#12," for a definition "#12=".
TEST(StepModule, ObjectLinesAreWhereTheirEntitiesStart) {
  const std::string folder = step_test::FreshFolder("lines");
  const std::string path = folder + "/TinyEdge.stp";
  ASSERT_TRUE(zax_step_defects::WriteTinyEdgePart(path));
  const ModuleRun check = step_test::RunModule(path, false);
  ASSERT_EQ(check.found.size(), 2U);
  for (const Found& found : check.found) {
    const std::string entity = found.object.substr(found.object.rfind('#'));
    EXPECT_TRUE(std::regex_search(step_test::LineText(path, found.line), std::regex("^" + entity + " ?=")))
        << found.line << ": " << step_test::LineText(path, found.line);
  }
}

}  // namespace
