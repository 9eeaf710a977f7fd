// Tests of the STEP module on real exports of several CAD systems (../shared/data/step, read-only; the
// tests work on a copy): every file is read, no valid solid is reported invalid, the assembly nodes
// without geometry are handled, a deleted part file is one ghost link, and a clean keeps the solids,
// faces, volume and product names of each file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "step_test_support.h"

namespace {

namespace fs = std::filesystem;
using step_test::ModuleRun;

// A copy of the real folder, or "" (the test is skipped) when the folder is absent.
std::string CopyOfRealFiles(const std::string& name) {
  const fs::path source = ZAX_STEP_DATA_DIR;
  if (!fs::is_directory(source)) return std::string();
  const std::string folder = step_test::FreshFolder(name);
  fs::copy(source, folder, fs::copy_options::recursive);
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
  }
  return folder;
}

std::vector<std::string> StepFiles(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().extension() == ".stp") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

#define SKIP_WITHOUT_REAL_FILES(folder) \
  if ((folder).empty()) GTEST_SKIP() << "the real STEP files are not here (" ZAX_STEP_DATA_DIR "): skipped"

// Catches a file that cannot be read, a valid solid reported invalid, a crash or an empty-node report
// on the assembly nodes whose parts are in other files, and objects named without entity or line.
TEST(StepRealFiles, EveryFileIsReadAndNoValidSolidIsInvalid) {
  const std::string folder = CopyOfRealFiles("real-check");
  SKIP_WITHOUT_REAL_FILES(folder);
  const std::vector<std::string> files = StepFiles(folder);
  ASSERT_EQ(files.size(), 16U);
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const ModuleRun run = step_test::RunModule(path, false);
    ASSERT_EQ(run.loadError, "");
    ASSERT_EQ(run.checkError, "");
    for (const step_test::Found& found : run.found) {
      EXPECT_NE(found.code, "HLA_3") << found.message;
      EXPECT_NE(found.code, "PST_5") << found.message;
      EXPECT_NE(found.code, "PST_7") << found.message;
      EXPECT_NE(found.object.find('#'), std::string::npos) << found.object;
      EXPECT_GT(found.line, 0) << found.object;
    }
    std::printf("%s: %zu violation(s)\n%s", fs::path(path).filename().c_str(), run.found.size(),
                step_test::Listing(run).c_str());
  }
}

// Catches a ghost link missed, reported on the wrong file, or naming another file than the deleted one.
TEST(StepRealFiles, DeletedPartFileIsOneGhostLinkNamingIt) {
  const std::string folder = CopyOfRealFiles("real-ghost");
  SKIP_WITHOUT_REAL_FILES(folder);
  const fs::path assembly = fs::path(folder) / "s1_pe_214";
  ASSERT_TRUE(fs::remove(assembly / "head_back_prt.stp"));
  std::vector<step_test::Found> ghosts;
  for (const std::string& path : StepFiles(assembly.string())) {
    const ModuleRun run = step_test::RunModule(path, false);
    ASSERT_EQ(run.loadError, "") << path;
    for (const step_test::Found& found : run.found) {
      if (found.code == "PST_7") ghosts.push_back(found);
    }
  }
  ASSERT_EQ(ghosts.size(), 1U);
  EXPECT_NE(ghosts[0].object.find("'head_back_prt.stp'"), std::string::npos) << ghosts[0].object;
  EXPECT_NE(ghosts[0].message.find("head_back_prt.stp"), std::string::npos) << ghosts[0].message;
  EXPECT_GT(ghosts[0].line, 0);
}

// Catches a clean or a save that loses or adds solids, changes faces beyond what healing did, moves
// the volume, or renames products.
TEST(StepRealFiles, CleanKeepsSolidsFacesVolumeAndNames) {
  const std::string folder = CopyOfRealFiles("real-clean");
  SKIP_WITHOUT_REAL_FILES(folder);
  for (const std::string& path : StepFiles(folder)) {
    SCOPED_TRACE(path);
    const step_test::Measure before = step_test::MeasureFile(path);
    ASSERT_TRUE(before.read);
    const ModuleRun run = step_test::RunModule(path, true);
    ASSERT_EQ(run.loadError, "");
    EXPECT_EQ(run.saveError, "");
    int geometryRepairs = 0;
    std::set<std::string> renamed;
    for (const step_test::Found& found : run.found) {
      if (found.code == "TPO_6" || found.code == "SRF_6") ++geometryRepairs;
    }
    for (const std::string& message : run.cleanMessages) {
      if (message.rfind("Renamed the PRODUCT", 0) == 0) renamed.insert(message);
    }
    const step_test::Measure after = step_test::MeasureFile(path);
    ASSERT_TRUE(after.read);
    EXPECT_EQ(after.solids, before.solids);
    EXPECT_LE(std::abs(after.faces - before.faces), 2 * geometryRepairs)
        << before.faces << " -> " << after.faces;
    EXPECT_NEAR(after.volume, before.volume, 1e-6 * std::fabs(before.volume));
    if (renamed.empty()) {
      EXPECT_EQ(after.products, before.products);
    }
    for (const std::string& message : run.cleanMessages) std::printf("  clean: %s\n", message.c_str());
  }
}

}  // namespace
