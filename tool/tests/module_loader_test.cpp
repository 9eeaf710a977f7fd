// Tests of the module loader on its own: the search folders and their order, the choice of a module
// by extension, and the sample module's description against the rules it runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZAXExampleRules.h"
#include "ZAXModuleLoader.h"

namespace {

std::string Folders(const std::vector<ZAXModuleFolder>& folders) {
  std::string text;
  for (const ZAXModuleFolder& f : folders) text += f.path + (f.required ? " (required)\n" : "\n");
  return text;
}

}  // namespace

// Catches a search order that lets the installed modules win over the user's folders, empty entries
// of the variable taken for the current folder, or a module folder not beside the executable.
TEST(ModuleLoader, SearchFoldersInOrderOfPrecedence) {
  EXPECT_EQ(Folders(ZAXModuleSearchFolders({"a", "b"}, ":c::d:", "/opt/zax/bin/zaxbatchclean")),
            "a (required)\nb (required)\nc\nd\n/opt/zax/" ZAX_TOOL_MODULE_SUBDIR "\n");
  EXPECT_EQ(Folders(ZAXModuleSearchFolders({}, nullptr, "/x/build/tool/zaxbatchclean")),
            "/x/build/" ZAX_TOOL_MODULE_SUBDIR "\n");
  EXPECT_EQ(Folders(ZAXModuleSearchFolders({}, "", "")), "");
  EXPECT_NE(ZAXModuleExecutablePath().find("module_loader_test"), std::string::npos);
}

// Catches extensions compared with case, a file name that is nothing but the extension, a folder
// part taken for the name, or a later module winning over an earlier one.
TEST(ModuleLoader, ModuleIsChosenByExtension) {
  ZAXModuleLoader loader;
  std::string error;
  ASSERT_TRUE(loader.LoadFolder(ZAX_TOOL_FIXTURE_MODULES "/as-sample", error))
      << error;                                                     // "sample": .ZAXPART
  ASSERT_TRUE(loader.LoadFile(ZAX_SAMPLE_MODULE, error)) << error;  // shadowed: same name, nothing loaded
  ASSERT_TRUE(loader.LoadFolder(ZAX_TOOL_FIXTURE_MODULES "/good", error)) << error;  // "fixture": .fixture
  ASSERT_EQ(loader.Modules().size(), 2u);
  struct Case {
    const char* path;
    const char* module;  // null: none
  };
  const Case cases[] = {
      {"a/Plate.ZAXPART", "sample"}, {"plate.zaxpart", "sample"}, {"x.Fixture", "fixture"},
      {"dir/.fixture", nullptr},     {"x.fixture/y", nullptr},    {"Gearbox.ZAXPRODUCT", nullptr},
      {"notes.txt", nullptr},        {"fixture", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const ZAXLoadedModule* module = loader.ModuleFor(c.path);
    if (c.module == nullptr) {
      EXPECT_EQ(module, nullptr);
    } else {
      ASSERT_NE(module, nullptr);
      EXPECT_STREQ(module->description->name, c.module);
    }
  }
  EXPECT_EQ(loader.Modules()[0].file, ZAX_TOOL_FIXTURE_MODULES "/as-sample/ZAXFixtureModule.so");
}

// Catches a sample module whose description (what --print-config and the guide show) disagrees with
// the rules it runs: codes, severities, fixable flags and titles, in the same order.
TEST(ModuleLoader, SampleModuleDescribesItsRules) {
  ZAXModuleLoader loader;
  std::string error;
  ASSERT_TRUE(loader.LoadFile(ZAX_SAMPLE_MODULE, error)) << error;
  ASSERT_EQ(loader.Modules().size(), 1u);
  const ZAXRuleModule& module = *loader.Modules()[0].description;
  EXPECT_STREQ(module.name, "sample");
  ASSERT_EQ(module.ruleCount, ZAXExampleRuleCount());
  for (int i = 0; i < module.ruleCount; ++i) {
    const ZAXExampleRuleDescription* rule = ZAXExampleRuleAt(i + 1);
    SCOPED_TRACE(rule->code);
    EXPECT_STREQ(module.rules[i].code, rule->code);
    EXPECT_EQ(module.rules[i].severity, rule->severity);
    EXPECT_EQ(module.rules[i].fixable, rule->fixable);
    EXPECT_STREQ(module.rules[i].title, rule->title);
    EXPECT_GT(std::string(module.rules[i].description).size(), std::string(rule->title).size());
  }
}
