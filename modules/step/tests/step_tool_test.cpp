// Tests of the STEP module loaded by the batch tool as a plug-in, as a user runs it: zaxbatchclean on a
// copy of the real STEP folder (one part file deleted), from the build tree and from an installed tree
// (cmake --install), giving text, HTML and SARIF reports with the objects' real names and lines; and on
// the module's own generated samples.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path Fresh(const std::string& name) {
  const fs::path folder = fs::path(ZAX_STEP_TEST_TMPDIR) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Runs `command` in `dir` (standard output and error to files there); answers the exit status.
int Shell(const fs::path& dir, const std::string& command) {
  const std::string line =
      "cd '" + dir.string() + "' && env -u ZAX_MODULE_PATH " + command + " > run.out 2> run.err";
  const int raw = std::system(line.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The copy of the real folder without head_back_prt.stp, or "" when the real folder is absent.
fs::path RealCopyWithGhost(const std::string& name) {
  if (!fs::is_directory(ZAX_STEP_DATA_DIR)) return fs::path();
  const fs::path folder = Fresh(name) / "step";
  fs::copy(ZAX_STEP_DATA_DIR, folder, fs::copy_options::recursive);
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
  fs::remove(folder / "s1_pe_214" / "head_back_prt.stp");
  return folder;
}

// The line of `path` where entity `entity` ("#84") starts.
long EntityLine(const fs::path& path, const std::string& entity) {
  std::ifstream in(path);
  std::string text;
  const std::regex start("^" + entity + " ?=");
  for (long line = 1; std::getline(in, text); ++line) {
    if (std::regex_search(text, start)) return line;
  }
  return 0;
}

// Checks the three reports of a run of `tool` over `folder` (the real copy with its ghost link).
void ExpectReportsNameTheGhostLink(const std::string& tool, const fs::path& folder) {
  const int status = Shell(folder, "'" + tool + "' --html run.html --sarif run.sarif .");
  EXPECT_EQ(status, 1) << ReadAll(folder / "run.err");  // violations remain
  const std::string out = ReadAll(folder / "run.out");
  const std::string object = "HEAD_BACK reference 'head_back_prt.stp' #84";
  EXPECT_NE(out.find("total: 15 documents"), std::string::npos) << out;
  EXPECT_NE(out.find("(PST_7) => " + object), std::string::npos) << out;
  EXPECT_NE(ReadAll(folder / "run.html").find("HEAD_BACK reference &#39;head_back_prt.stp&#39; #84"),
            std::string::npos);
  const nlohmann::json sarif = nlohmann::json::parse(ReadAll(folder / "run.sarif"));
  int ghosts = 0;
  for (const auto& result : sarif["runs"][0]["results"]) {
    if (result["ruleId"] != "PST_7") continue;
    ++ghosts;
    const auto& location = result["locations"][0];
    EXPECT_EQ(location["logicalLocations"][0]["name"], object);
    EXPECT_EQ(location["physicalLocation"]["artifactLocation"]["uri"], "s1_pe_214/head_asm.stp");
    EXPECT_EQ(location["physicalLocation"]["region"]["startLine"],
              EntityLine(folder / "s1_pe_214" / "head_asm.stp", "#84"));
  }
  EXPECT_EQ(ghosts, 1);
}

// Catches a module the tool does not find or load for ".stp", reports without the objects' names or
// lines, and a run that stops on the assembly nodes.
TEST(StepTool, BuildTreeToolReportsRealNamesAndLines) {
  const fs::path folder = RealCopyWithGhost("tool-build");
  if (folder.empty()) GTEST_SKIP() << "the real STEP files are not here (" ZAX_STEP_DATA_DIR "): skipped";
  ExpectReportsNameTheGhostLink(ZAX_STEP_TOOL, folder);
}

// Catches an installed tree whose tool cannot find or load the STEP module (its folder, its run path).
TEST(StepTool, InstalledTreeToolReportsRealNamesAndLines) {
  const fs::path folder = RealCopyWithGhost("tool-installed");
  if (folder.empty()) GTEST_SKIP() << "the real STEP files are not here (" ZAX_STEP_DATA_DIR "): skipped";
  const fs::path prefix = folder.parent_path() / "prefix";
  ASSERT_EQ(Shell(folder.parent_path(), "'" ZAX_CMAKE_COMMAND "' --install '" ZAX_BINARY_DIR "' --prefix '" +
                                            prefix.string() + "'"),
            0)
      << ReadAll(folder.parent_path() / "run.err");
  ASSERT_TRUE(fs::exists(prefix / ZAX_STEP_MODULE_SUBDIR / "zaxstep.so"));
  ExpectReportsNameTheGhostLink((prefix / "bin" / "zaxbatchclean").string(), folder);
}

// Catches samples that lose their defects (one open shell, two tiny edges, a loop out of order, a
// duplicate name, a ghost link), a clean that repairs less, and a second check that finds
// what the clean said it repaired.
TEST(StepTool, SamplesAreCleanedByTheTool) {
  const fs::path folder = Fresh("tool-samples");
  for (const auto& entry : fs::directory_iterator(ZAX_STEP_SAMPLES_DIR)) {
    if (entry.path().extension() == ".stp") fs::copy_file(entry.path(), folder / entry.path().filename());
  }
  ASSERT_EQ(Shell(folder, "'" ZAX_STEP_TOOL "' --clean ."), 1) << ReadAll(folder / "run.err");
  const std::string out = ReadAll(folder / "run.out");
  EXPECT_NE(out.find("total: 6 documents, 6 found, 5 fixable, 5 corrected, 1 remaining"), std::string::npos)
      << out;
  ASSERT_EQ(Shell(folder, "'" ZAX_STEP_TOOL "' ."), 1);
  EXPECT_NE(
      ReadAll(folder / "run.out").find("total: 6 documents, 1 found, 0 fixable, 0 corrected, 1 remaining"),
      std::string::npos)
      << ReadAll(folder / "run.out");
}

}  // namespace
