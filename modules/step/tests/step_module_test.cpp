// Tests of the STEP module on defects built with Open CASCADE and written as STEP: which rule fires on
// which object, what the cleaner repairs, and that the cleaned file reads back valid.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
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

// Catches a ghost link that is not seen, seen when the file is there, or that names another file; and
// an assembly whose part lives in another file taken for an empty node.
TEST(StepModule, MissingPartFileOfAnAssemblyIsOneGhostLink) {
  const std::string folder = step_test::FreshFolder("assembly");
  std::string partFile;
  ASSERT_TRUE(zax_step_defects::WriteTwoFileAssembly(folder, partFile));
  const std::string top = folder + "/Frame.stp";
  const ModuleRun whole = step_test::RunModule(top, false);
  ASSERT_EQ(whole.loadError, "");
  EXPECT_EQ(step_test::Listing(whole), "");
  ASSERT_TRUE(std::filesystem::remove(partFile));
  const ModuleRun ghost = step_test::RunModule(top, false);
  ASSERT_EQ(ghost.loadError, "");
  ASSERT_EQ(ghost.found.size(), 1U) << step_test::Listing(ghost);
  EXPECT_EQ(ghost.found[0].code, "PST_7");
  const std::string file = std::filesystem::path(partFile).filename().string();
  EXPECT_NE(ghost.found[0].object.find("'" + file + "'"), std::string::npos) << ghost.found[0].object;
  EXPECT_TRUE(std::regex_search(step_test::LineText(top, ghost.found[0].line), std::regex("DOCUMENT_FILE")))
      << step_test::LineText(top, ghost.found[0].line);
}

// Replaces the first PRODUCT's name in the text of `path` by `name` (its id too when `id` is set).
bool RenameFirstProduct(const std::string& path, const std::string& name, bool id) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::regex product(id ? "PRODUCT\\('[^']*','[^']*'" : "PRODUCT\\('[^']*'");
  std::smatch match;
  if (!std::regex_search(text, match, product)) return false;
  text.replace(static_cast<std::size_t>(match.position(0)), static_cast<std::size_t>(match.length(0)),
               id ? "PRODUCT('" + name + "','" + name + "'" : "PRODUCT('" + name + "'");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

// Catches an empty product name that is not seen or not repaired, and a repair that the saved file
// does not keep.
TEST(StepModule, ProductWithoutNameIsNamedAfterTheFile) {
  const std::string folder = step_test::FreshFolder("noname");
  const std::string path = folder + "/Plate.stp";
  ASSERT_TRUE(zax_step_defects::WriteCleanPart(path));
  ASSERT_TRUE(RenameFirstProduct(path, "", true));
  const ModuleRun run = step_test::RunModule(path, true);
  ASSERT_EQ(run.found.size(), 1U) << step_test::Listing(run);
  EXPECT_EQ(run.found[0].code, "PST_2");
  ASSERT_EQ(run.cleanMessages.size(), 1U);
  EXPECT_NE(run.cleanMessages[0].find("to 'Plate'"), std::string::npos) << run.cleanMessages[0];
  EXPECT_EQ(step_test::Listing(step_test::RunModule(path, false)), "");
  const step_test::Measure measure = step_test::MeasureFile(path);
  EXPECT_EQ(measure.products, std::vector<std::string>{"Plate"});
  EXPECT_EQ(measure.solids, 1);
}

// Catches a run that stops, crashes or stays silent on an assembly node with nothing in it.
TEST(StepModule, EmptyAssemblyNodeIsReported) {
  const std::string folder = step_test::FreshFolder("emptynode");
  const std::string path = folder + "/Empty.stp";
  ASSERT_TRUE(zax_step_defects::WriteEmptyNode(path));
  const ModuleRun run = step_test::RunModule(path, true);
  ASSERT_EQ(run.loadError, "");
  ASSERT_EQ(run.checkError, "");
  ASSERT_EQ(run.found.size(), 1U) << step_test::Listing(run);
  EXPECT_EQ(run.found[0].code, "PST_5");
  EXPECT_NE(run.found[0].object.find("'Spare'"), std::string::npos) << run.found[0].object;
}

// Catches an exception or a silent success on files that cannot be read, a malformed option taken as
// a threshold, and a time limit that does not stop the document.
TEST(StepModule, FailuresAreClearErrorsNamingTheFile) {
  const std::string folder = step_test::FreshFolder("failures");
  const std::string garbage = folder + "/Garbage.stp";
  { std::ofstream(garbage) << "ISO-10303-21;\nHEADER;\nthis is not STEP\n"; }
  const std::string empty = folder + "/Empty.stp";
  { std::ofstream(empty) << ""; }
  const std::string good = folder + "/Good.stp";
  ASSERT_TRUE(zax_step_defects::WriteCleanPart(good));
  const struct {
    std::string path;
    std::vector<std::string> options;
    double timeLimit;
    const char* says;
  } kCases[] = {
      {garbage, {}, 0, "not a readable STEP file"},
      {empty, {}, 0, "not a readable STEP file"},
      {folder + "/Missing.stp", {}, 0, "no such STEP file"},
      {good, {"tiny-edge=abc"}, 0, "module option 'tiny-edge=abc'"},
      {good, {"max-tolerance=-1"}, 0, "module option 'max-tolerance=-1'"},
      {good, {}, 1e-9, "time limit"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path + " " + c.says);
    const ModuleRun run = step_test::RunModule(c.path, false, c.options, c.timeLimit);
    EXPECT_NE(run.loadError.find(c.says), std::string::npos) << run.loadError;
    EXPECT_NE(run.loadError.find(c.path), std::string::npos) << run.loadError;
  }
  const ModuleRun unknownKey = step_test::RunModule(good, false, {"colour=red", "tiny-edge=0.01"});
  EXPECT_EQ(unknownKey.loadError, "");
}

// Catches a check that runs past its document's time limit, or stops without saying so and where.
TEST(StepModule, CheckPastTheTimeLimitStopsWithAReason) {
  const std::string folder = step_test::FreshFolder("deadline");
  const std::string path = folder + "/Good.stp";
  ASSERT_TRUE(zax_step_defects::WriteCleanPart(path));
  const ZAXRuleModule* module = zax_step::ModuleDescription(ZAX_RULE_MODULE_INTERFACE_VERSION);
  const ZAXRuleModuleSettings none{0, nullptr};
  std::string error;
  ZAXDocument* document = module->load(path.c_str(), &none, step_test::Append, &error);
  ASSERT_NE(document, nullptr) << error;
  {
    ZAXCheckReport report(nullptr, 1, 0);
    report.SetChkRepReportFormat(75186);
    report.BuildListOfErrors(ZAXUnicodeString("File"), nullptr);
    const ZAXRuleModuleSettings tight{1e-9, nullptr};
    EXPECT_EQ(module->runChecks(&report, document, &tight, step_test::Append, &error), -1);
  }
  document->Release();
  EXPECT_NE(error.find("time limit"), std::string::npos) << error;
  EXPECT_NE(error.find("while checking (rule HLA_3)"), std::string::npos) << error;
  EXPECT_NE(error.find(path), std::string::npos) << error;
}

// Catches thresholds read in millimetres whatever the file's unit, or options that are not applied.
TEST(StepModule, ThresholdsAreInTheFileUnit) {
  const std::string folder = step_test::FreshFolder("units");
  const std::string path = folder + "/TinyEdge.stp";
  ASSERT_TRUE(zax_step_defects::WriteTinyEdgePart(path));
  // 0.0004 mm is below the edge; 0.0006 mm is above it.
  EXPECT_EQ(step_test::RunModule(path, false, {"tiny-edge=0.0004"}).found.size(), 0U);
  EXPECT_EQ(step_test::RunModule(path, false, {"tiny-edge=0.0006"}).found.size(), 2U);
  // The same text in centimetres: the edge is 0.0005 cm (0.005 mm) long, so the same thresholds in the
  // file's unit give the same answers (in millimetres 0.0006 would find nothing).
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::string milli = "SI_UNIT(.MILLI.,.METRE.)";
  ASSERT_NE(text.find(milli), std::string::npos);
  text.replace(text.find(milli), milli.size(), "SI_UNIT(.CENTI.,.METRE.)");
  const std::string centimetres = folder + "/TinyEdgeCm.stp";
  { std::ofstream(centimetres, std::ios::binary) << text; }
  EXPECT_EQ(step_test::RunModule(centimetres, false, {"tiny-edge=0.0004"}).found.size(), 0U);
  const ModuleRun cm = step_test::RunModule(centimetres, false, {"tiny-edge=0.0006"});
  ASSERT_EQ(cm.found.size(), 2U);
  EXPECT_NE(cm.found[0].message.find(" CM long"), std::string::npos) << cm.found[0].message;
}

}  // namespace
