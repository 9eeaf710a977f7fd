// Tests of the batch tool's data safety, each built from a fault seen in the field: outputs naming a
// document, backups overwritten, two runs at once, kills during a save, modes, owners and links lost,
// unwritable outputs and full disks found too late, invalid UTF-8 and control characters in the
// outputs, a dry run that writes. They run the built tool on copies of the sample documents, with real
// faults (SIGKILL, a full tmpfs, /dev/full, two processes), and test the diff and text helpers.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "ToolTestFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ZAXLineDiff.h"
#include "ZAXSafeFile.h"
#include "ZAXTextSafety.h"

extern char** environ;

namespace fs = std::filesystem;
using zax_tool_test::kSamples;
using zax_tool_test::ReadAll;
using zax_tool_test::WriteAll;

namespace {

fs::path FreshDir() { return zax_tool_test::FreshDir("zaxsafety"); }

std::string Sample(const char* name) {
  return ReadAll(fs::path(ZAX_EXAMPLES_SOURCE_DIR) / "documents" / name);
}

fs::path CopySamples(const fs::path& dir) {
  for (const char* sample : kSamples) WriteAll(dir / sample, Sample(sample));
  return dir;
}

struct ToolRun {
  int status = -1;  // exit status; 128 + n for a signal n
  std::string out;
  std::string err;
};

// Runs the tool in `dir` with `args` (a shell word list), `env` set before it ("NAME=value ...").
ToolRun Tool(const fs::path& dir, const std::string& args, const std::string& env = "") {
  ToolRun run;
  const std::string command = "cd '" + dir.string() + "' && " + env + " '" + ZAX_EXAMPLES_TOOL + "' " + args +
                              " > '" + dir.string() + "/../" + dir.filename().string() + ".out' 2> '" +
                              dir.string() + "/../" + dir.filename().string() + ".err'";
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadAll(dir.string() + ".out");
  run.err = ReadAll(dir.string() + ".err");
  return run;
}

// The files of `dir` (names only, sorted), the tool's output folder left out.
std::vector<std::string> Files(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "zaxbatchclean-out" && name != "out") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What a fault-free --clean makes of `sample`, as a second folder holds it.
std::string CleanedForm(const std::string& name, const std::string& text) {
  const fs::path dir = FreshDir();
  WriteAll(dir / name, text);
  (void)Tool(dir, "--clean --no-backup --output-dir out " + name);
  return ReadAll(dir / name);
}

// Applies the unified diff `diff` to `text` (the hunks' old lines must match); "" with `ok` false on
// a mismatch.
std::string ApplyDiff(const std::string& text, const std::string& diff, bool& ok) {
  std::vector<std::string> lines;
  for (std::size_t s = 0; s < text.size();) {
    std::size_t e = text.find('\n', s);
    e = e == std::string::npos ? text.size() : e + 1;
    lines.push_back(text.substr(s, e - s));
    s = e;
  }
  std::vector<std::string> out;
  std::size_t next = 0;  // the next old line not yet copied
  std::istringstream in(diff);
  std::string line;
  ok = true;
  std::string* last = nullptr;
  while (std::getline(in, line)) {
    if (line.rfind("--- ", 0) == 0 || line.rfind("+++ ", 0) == 0) continue;
    if (line.rfind("@@ -", 0) == 0) {
      std::size_t start = std::stoul(line.substr(4));
      const std::size_t comma = line.find(',', 4), space = line.find(' ', 4);
      const std::size_t count = comma < space ? std::stoul(line.substr(comma + 1)) : 1;
      if (count != 0) --start;  // 1-based first line; an empty range names the line before
      while (next < start && next < lines.size()) out.push_back(lines[next++]);
      last = nullptr;
      continue;
    }
    if (line == "\\ No newline at end of file") {
      if (last != nullptr && !last->empty() && last->back() == '\n') last->pop_back();
      continue;
    }
    const char mark = line.empty() ? ' ' : line[0];
    const std::string body = line.substr(line.empty() ? 0 : 1) + "\n";
    if (mark == '+') {
      out.push_back(body);
      last = &out.back();
      continue;
    }
    if (next >= lines.size() || (lines[next] != body && lines[next] + "\n" != body)) ok = false;
    if (mark == ' ') {
      out.push_back(lines[next]);
      last = nullptr;
    } else {
      last = nullptr;
    }
    ++next;
  }
  while (next < lines.size()) out.push_back(lines[next++]);
  std::string joined;
  for (const std::string& l : out) joined += l;
  return joined;
}

// Checks what a killed save of Bracket.ZAXPART in `dir` left: the original or the complete new file
// (`cleaned`), the backup `backup` complete or absent (present with the new file), and an older backup
// (when `olderBackup`) untouched.
void ExpectOriginalOrNewFile(const fs::path& dir, const std::string& original, const std::string& cleaned,
                             const fs::path& backup, bool olderBackup) {
  const std::string now = ReadAll(dir / "Bracket.ZAXPART");
  EXPECT_TRUE(now == original || now == cleaned) << now;
  if (fs::exists(backup)) {
    EXPECT_EQ(ReadAll(backup), original);
  }
  if (now == cleaned) {
    EXPECT_TRUE(fs::exists(backup)) << "new file without a backup";
  }
  if (olderBackup) {
    EXPECT_EQ(ReadAll(dir / "Bracket.ZAXPART.bak"), "older backup\n");
  }
}

}  // namespace

// Catches an output option naming a document (or its backup, under another name or through a link)
// that overwrites it: `zaxbatchclean --html *.ZAXPART` destroyed the first document.
TEST(ToolSafety, OutputNamingADocumentOrBackupIsRefusedBeforeAnythingIsRead) {
  struct Case {
    const char* name;
    const char* args;
  };
  const Case cases[] = {
      {"html names a document", "--html Bracket.ZAXPART Plate.ZAXPART"},
      {"sarif names a document another way", "--sarif ./sub/../Plate.ZAXPART Plate.ZAXPART"},
      {"report is a document's backup", "--report Plate.ZAXPART.bak Plate.ZAXPART"},
      {"html through a symbolic link", "--html link.html Plate.ZAXPART"},
      {"sarif is a hard link to a document", "--clean --sarif hard.sarif Bracket.ZAXPART"},
      {"html names a backup still to come", "--clean --html Bracket.ZAXPART.bak Bracket.ZAXPART"},
      {"numbered backup still to come", "--clean --html Plate.ZAXPART.bak.1 Plate.ZAXPART"},
      {"json names the run's document", "--json Plate.ZAXPART Plate.ZAXPART"},
      {"output folder is a document", "--output-dir Plate.ZAXPART Plate.ZAXPART"},
      {"html is a hard link to a backup", "--html bak-link.html Plate.ZAXPART"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = CopySamples(FreshDir());
    fs::create_directory(dir / "sub");
    WriteAll(dir / "Plate.ZAXPART.bak", Sample("Plate.ZAXPART"));
    fs::create_symlink("Plate.ZAXPART", dir / "link.html");
    fs::create_hard_link(dir / "Bracket.ZAXPART", dir / "hard.sarif");
    fs::create_hard_link(dir / "Plate.ZAXPART.bak", dir / "bak-link.html");
    const ToolRun run = Tool(dir, c.args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("refused"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
    for (const char* sample : kSamples) EXPECT_EQ(ReadAll(dir / sample), Sample(sample)) << sample;
    EXPECT_EQ(ReadAll(dir / "Plate.ZAXPART.bak"), Sample("Plate.ZAXPART"));
    EXPECT_FALSE(fs::exists(dir / "zaxbatchclean-out")) << "an output folder was made";
    EXPECT_FALSE(fs::exists(dir / "Bracket.ZAXPART.bak"));
  }
}

// Catches a second --clean that replaces the first backup with the first run's output (the original
// lost), and a save of a document that nothing changed.
TEST(ToolSafety, LaterCleansKeepTheFirstBackupAndLeaveUnchangedDocumentsAlone) {
  const fs::path dir = CopySamples(FreshDir());
  const std::string original = Sample("Bracket.ZAXPART");
  const ToolRun first = Tool(dir, "--clean --quiet Bracket.ZAXPART");
  ASSERT_EQ(first.status, 1) << first.err;
  const std::string cleaned = ReadAll(dir / "Bracket.ZAXPART");
  ASSERT_TRUE(cleaned != original) << "the clean changed nothing";

  // Nothing left to repair: not rewritten (same file, same bytes), no new backup.
  struct stat before {
  }, after{};
  ASSERT_EQ(stat((dir / "Bracket.ZAXPART").c_str(), &before), 0);
  const ToolRun idle = Tool(dir, "--clean --quiet Bracket.ZAXPART Plate.ZAXPART");
  EXPECT_EQ(idle.status, 1) << idle.err;
  ASSERT_EQ(stat((dir / "Bracket.ZAXPART").c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(ReadAll(dir / "Bracket.ZAXPART"), cleaned);
  EXPECT_EQ(ReadAll(dir / "Plate.ZAXPART"), Sample("Plate.ZAXPART"));
  EXPECT_FALSE(fs::exists(dir / "Plate.ZAXPART.bak"));
  EXPECT_FALSE(fs::exists(dir / "Bracket.ZAXPART.bak.1"));

  // A new fault, cleaned again: the first backup stays, the second original is numbered, said so.
  const std::string edited = cleaned + "object Pad.1 Pad\n  property length = -3\nend\n";
  WriteAll(dir / "Bracket.ZAXPART", edited);
  const ToolRun again = Tool(dir, "--clean --quiet Bracket.ZAXPART");
  EXPECT_EQ(again.status, 1) << again.err;
  EXPECT_EQ(ReadAll(dir / "Bracket.ZAXPART.bak"), original);
  EXPECT_EQ(ReadAll(dir / "Bracket.ZAXPART.bak.1"), edited);
  EXPECT_NE(again.err.find("kept the first backup"), std::string::npos) << again.err;
  EXPECT_NE(again.err.find("Bracket.ZAXPART.bak.1"), std::string::npos) << again.err;
}

// Catches a save that drops comments and re-lays out blocks that no cleaner touched.
TEST(ToolSafety, SaveKeepsCommentsOrderAndLayoutOfUntouchedBlocks) {
  const fs::path dir = FreshDir();
  const std::string text =
      "# leading comment\n\nZAXSAMPLE 1\n# about the summary\npropertyset ZAXSummaryInformation\n"
      "  string Title =   \"Kept\"\n    short ObjectCount = 3\nend\n\n"
      "# the sketch, untouched\nobject   Sketch.1   Sketch\n\tproperty plane = XY\nend\n"
      "object Pad.1 Pad\n  property length = -4\nend\n# trailing comment\n";
  WriteAll(dir / "Doc.ZAXPART", text);
  ASSERT_EQ(Tool(dir, "--clean --quiet --no-backup Doc.ZAXPART").status, 0);
  const std::string saved = ReadAll(dir / "Doc.ZAXPART");
  EXPECT_EQ(saved.substr(0, 43), text.substr(0, 43));
  for (const char* kept :
       {"# leading comment\n\nZAXSAMPLE 1\n# about the summary\n", "# the sketch, untouched\n",
        "object   Sketch.1   Sketch\n\tproperty plane = XY\nend\n", "# trailing comment\n"}) {
    EXPECT_NE(saved.find(kept), std::string::npos) << kept << "\n---\n" << saved;
  }
  EXPECT_NE(saved.find("object Pad.1 Pad\n  property length = 4\n  property direction = reverse\nend\n"),
            std::string::npos)
      << saved;
  EXPECT_LT(saved.find("Sketch.1"), saved.find("Pad.1"));
}

// Catches two runs on one folder that overwrite each other's temporary file (a document left at
// 0 bytes) or each other's backup (the original lost), or both claim success.
TEST(ToolSafety, TwoProcessesOnOneFolderLoseNoOriginalAndLeaveNoEmptyDocument) {
  constexpr int kRounds = 12;
  constexpr int kDocuments = 15;
  const std::string original = Sample("Bracket.ZAXPART");  // titled: the same cleaned form under any name
  const std::string cleaned = CleanedForm("D0.ZAXPART", original);
  int lockedSeen = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path dir = FreshDir();
    for (int d = 0; d < kDocuments; ++d) WriteAll(dir / ("D" + std::to_string(d) + ".ZAXPART"), original);
    const fs::path a = dir / "a", b = dir / "b";
    fs::create_directory(a);
    fs::create_directory(b);
    const std::string tool = ZAX_EXAMPLES_TOOL;
    const std::string common = "--clean --quiet ";
    const std::string command = "cd '" + dir.string() + "' && ('" + tool + "' " + common +
                                "--output-dir a . > a.out 2> a.err; echo $? > a.status) & cd '" +
                                dir.string() + "' && ('" + tool + "' " + common +
                                "--output-dir b . > b.out 2> b.err; echo $? > b.status) & wait";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (int d = 0; d < kDocuments; ++d) {
      const std::string name = "D" + std::to_string(d) + ".ZAXPART";
      SCOPED_TRACE(name);
      EXPECT_EQ(ReadAll(dir / name), cleaned);
      EXPECT_EQ(ReadAll(dir / (name + ".bak")), original);
      EXPECT_FALSE(fs::exists(dir / (name + ".bak.1"))) << "the cleaned document was backed up";
    }
    for (const std::string& file : Files(dir)) EXPECT_EQ(file.find(".zaxsave-"), std::string::npos) << file;
    for (const char* run : {"a", "b"}) {
      const int status = std::stoi(ReadAll(dir / (std::string(run) + ".status")));
      const std::string err = ReadAll(dir / (std::string(run) + ".err"));
      const bool skipped = err.find("being cleaned by another process; skipped") != std::string::npos;
      lockedSeen += skipped ? 1 : 0;
      EXPECT_EQ(status, skipped ? 2 : 1) << err;  // a run that skipped a document says so (1: KNR_0 remains)
    }
  }
  std::printf("runs that met the other's lock: %d of %d\n", lockedSeen, 2 * kRounds);
}

// Catches a save that a kill -9 at any of its steps (also inside the backup step) leaves with an
// empty or partial document or backup, or with an older backup overwritten.
TEST(ToolSafety, KillAtEveryStepOfASaveLeavesTheOriginalOrTheNewFile) {
  if (!ZAX_FAULT_STEPS) GTEST_SKIP() << "built without ZAX_FAULT_STEPS: the tool cannot be killed mid-save";
  const char* steps[] = {"temp-created", "temp-written", "temp-synced",  "backup-start",
                         "backup-made",  "renamed",      "folder-synced"};
  const std::string original = Sample("Bracket.ZAXPART");
  const std::string cleaned = CleanedForm("Bracket.ZAXPART", original);
  for (const bool olderBackup : {false, true}) {
    for (const char* step : steps) {
      SCOPED_TRACE(std::string(step) + (olderBackup ? ", an older backup exists" : ""));
      const fs::path dir = FreshDir();
      WriteAll(dir / "Bracket.ZAXPART", original);
      if (olderBackup) WriteAll(dir / "Bracket.ZAXPART.bak", "older backup\n");
      const ToolRun run =
          Tool(dir, "--clean --quiet Bracket.ZAXPART", "ZAXBATCHCLEAN_FAULT_STEP=" + std::string(step));
      EXPECT_EQ(run.status, 128 + SIGKILL) << run.err;
      const fs::path backup = dir / (olderBackup ? "Bracket.ZAXPART.bak.1" : "Bracket.ZAXPART.bak");
      ExpectOriginalOrNewFile(dir, original, cleaned, backup, olderBackup);
      // The next run repairs or keeps: the document ends cleaned, the original kept once.
      EXPECT_EQ(Tool(dir, "--clean --quiet Bracket.ZAXPART").status, 1);
      EXPECT_EQ(ReadAll(dir / "Bracket.ZAXPART"), cleaned);
      EXPECT_EQ(ReadAll(backup), original);
    }
  }
}

// Catches a window of a save (writing, syncing, linking, renaming) where a kill -9 at a random moment
// leaves a partial document or backup: a large document, killed after random delays.
TEST(ToolSafety, KillAtRandomMomentsLeavesTheOriginalOrTheNewFile) {
  std::string original = "ZAXSAMPLE 1\npropertyset ZAXSummaryInformation\n  string Title = Big\nend\n";
  for (int i = 0; i < 30000; ++i) {
    original +=
        "object P." + std::to_string(i) + " Pad\n  property length = -" + std::to_string(i + 1) + "\nend\n";
  }
  const std::string cleaned = CleanedForm("Big.ZAXPART", original);
  ASSERT_TRUE(cleaned != original) << "the clean changed nothing";
  // How long a whole run takes, to spread the kills over it.
  const fs::path timing = FreshDir();
  WriteAll(timing / "Big.ZAXPART", original);
  const auto start = std::chrono::steady_clock::now();
  (void)Tool(timing, "--clean --quiet Big.ZAXPART");
  const auto whole =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  std::mt19937 random(20261225);
  // Most kills fall in the second half of a run, where the clean and the save happen.
  std::uniform_int_distribution<long> delay(whole.count() / 3, whole.count() * 21 / 20);
  int sawNew = 0, sawOriginal = 0;
  for (int round = 0; round < 12; ++round) {
    const fs::path dir = FreshDir();
    WriteAll(dir / "Big.ZAXPART", original);
    const std::string tool = ZAX_EXAMPLES_TOOL;
    std::vector<std::string> args = {
        tool, "--clean", "--quiet", "--output-dir", (dir / "out").string(), (dir / "Big.ZAXPART").string()};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string now = ReadAll(dir / "Big.ZAXPART");
    ASSERT_TRUE(now == original || now == cleaned) << "round " << round << ": " << now.size() << " bytes";
    if (fs::exists(dir / "Big.ZAXPART.bak")) {
      EXPECT_EQ(ReadAll(dir / "Big.ZAXPART.bak"), original);
    }
    if (now == cleaned) {
      EXPECT_TRUE(fs::exists(dir / "Big.ZAXPART.bak"));
    }
    (now == cleaned ? sawNew : sawOriginal) += 1;
  }
  std::printf("random kills: %d left the original, %d the new file (a whole run %.0f ms)\n", sawOriginal,
              sawNew, whole.count() / 1000.0);
}

// Catches a save that makes a read-only document writable, a private one world-readable, gives it
// another owner, or replaces a symbolic link by a regular file (its target left as it was).
TEST(ToolSafety, SaveKeepsModeOwnerAndSymbolicLinks) {
  const std::string original = Sample("Bracket.ZAXPART");
  for (const mode_t mode : {0444, 0600, 0640, 0664}) {
    SCOPED_TRACE(mode);
    const fs::path dir = FreshDir();
    WriteAll(dir / "Bracket.ZAXPART", original);
    ASSERT_EQ(chmod((dir / "Bracket.ZAXPART").c_str(), mode), 0);
    const bool root = geteuid() == 0;
    if (root) {
      ASSERT_EQ(chown((dir / "Bracket.ZAXPART").c_str(), 4321, 4322), 0);
    }
    ASSERT_EQ(Tool(dir, "--clean --quiet Bracket.ZAXPART").status, 1);
    struct stat info {};
    ASSERT_EQ(stat((dir / "Bracket.ZAXPART").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
    if (root) {
      EXPECT_EQ(info.st_uid, 4321u);
      EXPECT_EQ(info.st_gid, 4322u);
    }
    EXPECT_NE(ReadAll(dir / "Bracket.ZAXPART"), original);
  }
  if (geteuid() != 0) std::printf("not root: the owner and group are not checked\n");

  const fs::path dir = FreshDir();
  fs::create_directory(dir / "store");
  WriteAll(dir / "store" / "Bracket.ZAXPART", original);
  fs::create_symlink("store/Bracket.ZAXPART", dir / "Link.ZAXPART");
  ASSERT_EQ(Tool(dir, "--clean --quiet Link.ZAXPART").status, 1);
  EXPECT_TRUE(fs::is_symlink(dir / "Link.ZAXPART"));
  EXPECT_EQ(fs::read_symlink(dir / "Link.ZAXPART"), "store/Bracket.ZAXPART");
  EXPECT_NE(ReadAll(dir / "store" / "Bracket.ZAXPART"), original);
  EXPECT_EQ(ReadAll(dir / "store" / "Bracket.ZAXPART.bak"), original);
}

// Catches hard links split silently by a save: refused with the reason unless allowed.
TEST(ToolSafety, DocumentWithOtherHardLinksIsRefusedUnlessAllowed) {
  const std::string original = Sample("Bracket.ZAXPART");
  const fs::path dir = FreshDir();
  WriteAll(dir / "Bracket.ZAXPART", original);
  fs::create_hard_link(dir / "Bracket.ZAXPART", dir / "Other.ZAXPART");
  const ToolRun refused = Tool(dir, "--clean --quiet Bracket.ZAXPART");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("other hard link"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("--allow-hard-links"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadAll(dir / "Bracket.ZAXPART"), original);
  EXPECT_FALSE(fs::exists(dir / "Bracket.ZAXPART.bak"));
  const ToolRun allowed = Tool(dir, "--clean --quiet --allow-hard-links Bracket.ZAXPART");
  EXPECT_EQ(allowed.status, 1) << allowed.err;
  EXPECT_NE(ReadAll(dir / "Bracket.ZAXPART"), original);
  EXPECT_EQ(ReadAll(dir / "Other.ZAXPART"), original);
}

// Catches an unwritable output found only after the documents were cleaned.
TEST(ToolSafety, UnwritableOutputIsFoundBeforeAnyDocumentChanges) {
  const char* cases[] = {"--sarif no/such/folder/x.sarif", "--html Plate.ZAXPART/x.html",
                         "--report /proc/x.txt", "--output-dir /proc/zax-out", "--sarif /proc/version"};
  for (const char* output : cases) {
    SCOPED_TRACE(output);
    const fs::path dir = CopySamples(FreshDir());
    const ToolRun run = Tool(dir, std::string("--clean ") + output + " .");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("cannot"), std::string::npos) << run.err;
    for (const char* sample : kSamples) EXPECT_EQ(ReadAll(dir / sample), Sample(sample)) << sample;
    EXPECT_EQ(Files(dir).size(), 4u);
  }
}

// Catches write failures that pass in silence: a 0-byte report and exit 0 on a full disk, standard
// output on /dev/full exiting with no message, a save on a full disk leaving a partial file.
TEST(ToolSafety, FullDiskAndDevFullGiveAClearErrorAndChangeNothing) {
  {
    const fs::path dir = CopySamples(FreshDir());
    const ToolRun sarif = Tool(dir, "--quiet --sarif /dev/full .");
    EXPECT_EQ(sarif.status, 2);
    EXPECT_NE(sarif.err.find("cannot write '/dev/full': No space left on device"), std::string::npos)
        << sarif.err;
    const std::string command =
        "cd '" + dir.string() + "' && '" + ZAX_EXAMPLES_TOOL + "' --quiet . > /dev/full 2> err.txt";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    EXPECT_NE(ReadAll(dir / "err.txt").find("cannot write standard output: No space left on device"),
              std::string::npos)
        << ReadAll(dir / "err.txt");
  }
  if (geteuid() != 0) GTEST_SKIP() << "not root: no small tmpfs can be mounted, the full disk is not tested";
  const fs::path mount = FreshDir();
  if (::mount("zaxfull", mount.c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs (" << std::strerror(errno) << "): the full disk is not tested";
  }
  const std::string original = Sample("Bracket.ZAXPART");
  WriteAll(mount / "Bracket.ZAXPART", original);
  {
    std::ofstream filler(mount / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  const fs::path work = FreshDir();
  const ToolRun save = Tool(work, "--clean --quiet '" + (mount / "Bracket.ZAXPART").string() + "'");
  EXPECT_EQ(save.status, 2);
  EXPECT_NE(save.err.find("No space left on device"), std::string::npos) << save.err;
  EXPECT_EQ(ReadAll(mount / "Bracket.ZAXPART"), original);
  const ToolRun report = Tool(work, "--quiet --report '" + (mount / "r.txt").string() + "' '" +
                                        (mount / "Bracket.ZAXPART").string() + "'");
  EXPECT_EQ(report.status, 2);
  EXPECT_NE(report.err.find("No space left on device"), std::string::npos) << report.err;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(mount)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Bracket.ZAXPART", "filler"}));
  EXPECT_EQ(umount(mount.c_str()), 0);
}

// Catches a report of its own that fails in silence or leaves a partial file behind when its output
// folder is full: no room for its bytes (every report), or no inode for its file (each report after the
// first, whose files are made only when they are written). Each failure names the report and the reason.
TEST(ToolSafety, FullOutputFolderFailsEachReportWithItsReasonAndLeavesNoPartialFile) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: no small tmpfs can be mounted, the full disk is not tested";
  struct Case {
    const char* name;
    const char* options;
    bool fill;                        // fill the room for bytes
    std::vector<std::string> finals;  // the reports under their final names afterwards
  };
  const Case cases[] = {
      {"no room for bytes", "size=256k", true, {}},
      // The root folder, the output folder and the first report take the three inodes.
      {"no inode after the first report", "size=1m,nr_inodes=3", false, {"Bracket.ZAXPART.report.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path mount = FreshDir();
    if (::mount("zaxfull", mount.c_str(), "tmpfs", 0, c.options) != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs (" << std::strerror(errno) << "): the full disk is not tested";
    }
    const fs::path out = mount / "out";
    if (c.fill) {
      fs::create_directory(out);
      std::ofstream filler(mount / "filler", std::ios::binary);
      const std::string block(4096, 'x');
      while (filler.write(block.data(), block.size())) {
      }
    }
    const fs::path dir = CopySamples(FreshDir());
    const ToolRun run = Tool(dir, "--quiet --output-dir '" + out.string() + "' .");
    EXPECT_EQ(run.status, 2) << run.err;
    for (const char* sample : kSamples) {
      const std::string report = out.string() + "/" + sample + ".report.txt";
      const bool kept =
          std::find(c.finals.begin(), c.finals.end(), std::string(sample) + ".report.txt") != c.finals.end();
      EXPECT_EQ(run.err.find("cannot write '" + report + "': No space left on device") != std::string::npos,
                !kept)
          << sample << ": " << run.err;
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(out)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, c.finals) << "a partial report or a temporary file was left";
    for (const std::string& name : left) EXPECT_FALSE(ReadAll(out / name).empty()) << name;
    for (const char* sample : kSamples) EXPECT_EQ(ReadAll(dir / sample), Sample(sample)) << sample;
    EXPECT_EQ(umount(mount.c_str()), 0);
    fs::remove_all(dir);
  }
}

// Catches a run that makes its output folder on a full disk and leaves a partial report there, an
// unfinished folder behind, or a failure without its reason: no room for bytes (each report fails, the
// folder is published without them), no inode for the folder (a usage error before any document).
TEST(ToolSafety, FullDiskUnderTheFolderARunMakesLeavesNoPartialReport) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: no small tmpfs can be mounted, the full disk is not tested";
  struct Case {
    const char* name;
    const char* options;
    bool fill;                          // fill the room for bytes
    std::vector<std::string> mountHas;  // what the mount holds afterwards
  };
  const Case cases[] = {
      {"no room for bytes", "size=256k", true, {"filler", "out"}},
      {"no inode for the folder", "size=1m,nr_inodes=1", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path mount = FreshDir();
    if (::mount("zaxfull", mount.c_str(), "tmpfs", 0, c.options) != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs (" << std::strerror(errno) << "): the full disk is not tested";
    }
    if (c.fill) {
      std::ofstream filler(mount / "filler", std::ios::binary);
      const std::string block(4096, 'x');
      while (filler.write(block.data(), block.size())) {
      }
    }
    const fs::path out = mount / "out";
    const fs::path dir = CopySamples(FreshDir());
    const ToolRun run = Tool(dir, "--quiet --output-dir '" + out.string() + "' .");
    EXPECT_EQ(run.status, 2) << run.err;
    for (const char* sample : kSamples) {
      const std::string report = out.string() + "/" + sample + ".report.txt";
      EXPECT_EQ(run.err.find("cannot write '" + report + "': No space left on device") != std::string::npos,
                c.fill)
          << sample << ": " << run.err;
    }
    if (!c.fill) {
      EXPECT_NE(run.err.find("cannot create output folder '" + out.string() + "': No space left on device"),
                std::string::npos)
          << run.err;
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(mount)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.mountHas) << "an unfinished folder was left";
    if (fs::is_directory(out)) {
      EXPECT_TRUE(fs::is_empty(out)) << "a partial report was left";
    }
    for (const char* sample : kSamples) EXPECT_EQ(ReadAll(dir / sample), Sample(sample)) << sample;
    EXPECT_EQ(umount(mount.c_str()), 0);
    fs::remove_all(dir);
  }
}

// Catches a loader-limit overflow: a saved document the next run refuses as too large.
TEST(ToolSafety, SaveBeyondTheLoaderLimitIsRefusedAndTheDocumentKept) {
  const fs::path dir = FreshDir();
  std::string text = "ZAXSAMPLE 1\nobject Big Pad\n  property data = ";
  const std::string end = "\nend\n";
  text += std::string(16u * 1024u * 1024u - text.size() - end.size() - 8, 'x') + end;  // no title: DOC_3
  WriteAll(dir / "Big.ZAXPART", text);
  const ToolRun run = Tool(dir, "--clean --quiet Big.ZAXPART");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("more than the loader's limit"), std::string::npos) << run.err;
  EXPECT_TRUE(ReadAll(dir / "Big.ZAXPART") == text);
  EXPECT_EQ(Files(dir), (std::vector<std::string>{"Big.ZAXPART"}));
}

// Catches an abort (exit 134, no log) on a name that is not valid UTF-8, and raw control characters
// sent to the terminal.
TEST(ToolSafety, InvalidUtf8AndControlCharactersAreMadeSafeForEachOutput) {
  const fs::path dir = FreshDir();
  WriteAll(dir / "Odd.ZAXPART",
           "ZAXSAMPLE 1\npropertyset ZAXSummaryInformation\n  string Title = Odd\nend\n"
           "object \"Bad\xff\xfeName\" Pad\nend\nobject \"Esc\x1b]0;owned\x07\" Pad\nend\n");
  const ToolRun run = Tool(dir, "--sarif log.sarif --html page.html --json result.json Odd.ZAXPART");
  EXPECT_EQ(run.status, 1) << run.err;
  const nlohmann::json log = nlohmann::json::parse(ReadAll(dir / "log.sarif"), nullptr, false);
  ASSERT_FALSE(log.is_discarded());
  bool replaced = false;
  for (const auto& result : log["runs"][0]["results"]) {
    replaced = replaced || result["message"]["text"].get<std::string>().find(
                               "Bad\xEF\xBF\xBD\xEF\xBF\xBDName") != std::string::npos;
  }
  EXPECT_TRUE(replaced) << ReadAll(dir / "log.sarif");
  EXPECT_EQ(ZAXValidUtf8(ReadAll(dir / "page.html")), ReadAll(dir / "page.html"));
  const std::string json = ReadAll(dir / "result.json");
  EXPECT_FALSE(nlohmann::json::parse(json, nullptr, false).is_discarded()) << json;
  EXPECT_NE(json.find("Bad\xEF\xBF\xBD\xEF\xBF\xBDName"), std::string::npos) << json;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.out.find('\x07'), std::string::npos);
  EXPECT_NE(run.out.find("Esc\\x1b]0;owned\\x07"), std::string::npos) << run.out;
}

// Catches a dry run that writes (documents, backups) or shows a diff that is not what --clean does.
TEST(ToolSafety, DiffShowsWhatCleanWouldChangeAndChangesNothing) {
  const fs::path dir = CopySamples(FreshDir());
  std::vector<struct stat> before(4);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(stat((dir / kSamples[i]).c_str(), &before[i]), 0);
  const ToolRun run = Tool(dir, "--diff --quiet .");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(Files(dir), (std::vector<std::string>(std::begin(kSamples), std::end(kSamples))));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(kSamples[i]);
    struct stat after {};
    ASSERT_EQ(stat((dir / kSamples[i]).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before[i].st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before[i].st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before[i].st_mtim.tv_nsec);
    EXPECT_EQ(ReadAll(dir / kSamples[i]), Sample(kSamples[i]));
  }
  // Each document's diff, applied to it, gives what --clean writes.
  for (const char* sample : kSamples) {
    SCOPED_TRACE(sample);
    const std::string head = "==== Diff of ./" + std::string(sample) + " (nothing saved)\n";
    const std::size_t at = run.out.find(head);
    ASSERT_NE(at, std::string::npos) << run.out;
    const std::size_t from = at + head.size();
    const std::string diff = run.out.substr(from, run.out.find("====", from) - from);
    bool ok = false;
    EXPECT_EQ(ApplyDiff(Sample(sample), diff, ok), CleanedForm(sample, Sample(sample))) << diff;
    EXPECT_TRUE(ok) << diff;
    if (std::string(sample) == "Plate.ZAXPART") {
      EXPECT_EQ(diff, "");
    }
  }
  EXPECT_NE(run.out.find("-  property length = -20\n"), std::string::npos) << run.out;
}

// Catches a new run appending to an old run's report (13 lines, then 26) and reports written beside
// the users' documents.
TEST(ToolSafety, EachRunWritesNewReportsIntoItsOutputFolder) {
  const fs::path dir = CopySamples(FreshDir());
  ASSERT_EQ(Tool(dir, "--quiet Bracket.ZAXPART").status, 1);
  ASSERT_EQ(Tool(dir, "--quiet Bracket.ZAXPART").status, 1);
  EXPECT_EQ(Files(dir).size(), 4u) << "a report beside the documents";
  std::vector<fs::path> runs;
  for (const auto& entry : fs::directory_iterator(dir / "zaxbatchclean-out")) runs.push_back(entry.path());
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(ReadAll(runs[0] / "Bracket.ZAXPART.report.txt"), ReadAll(runs[1] / "Bracket.ZAXPART.report.txt"));
  // One named folder, used twice: the report is replaced, not appended to.
  ASSERT_EQ(Tool(dir, "--quiet --output-dir same Bracket.ZAXPART").status, 1);
  const std::string first = ReadAll(dir / "same" / "Bracket.ZAXPART.report.txt");
  ASSERT_EQ(Tool(dir, "--quiet --output-dir same Bracket.ZAXPART").status, 1);
  EXPECT_EQ(ReadAll(dir / "same" / "Bracket.ZAXPART.report.txt"), first);
  ASSERT_EQ(Tool(dir, "--quiet --report one.txt Bracket.ZAXPART Plate.ZAXPART").status, 1);
  const std::string shared = ReadAll(dir / "one.txt");
  ASSERT_EQ(chmod((dir / "one.txt").c_str(), 0600), 0);  // a private report stays private when replaced
  ASSERT_EQ(Tool(dir, "--quiet --report one.txt Bracket.ZAXPART Plate.ZAXPART").status, 1);
  EXPECT_EQ(ReadAll(dir / "one.txt"), shared);
  struct stat info {};
  ASSERT_EQ(stat((dir / "one.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(first, ReadAll(runs[0] / "Bracket.ZAXPART.report.txt"));
}

// Catches a diff that does not turn the old text into the new one, or is not minimal on simple edits.
TEST(ToolSafetyUnits, UnifiedDiffTurnsTheOldTextIntoTheNewOne) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    std::string diff;  // expected exactly; empty: only checked by applying
  };
  const Case cases[] = {
      {"equal", "a\nb\n", "a\nb\n", ""},
      {"one line changed", "a\nb\nc\n", "a\nB\nc\n", "--- o\n+++ n\n@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n"},
      {"insert at start", "a\n", "z\na\n", "--- o\n+++ n\n@@ -1 +1,2 @@\n+z\n a\n"},
      {"into empty", "", "a\n", "--- o\n+++ n\n@@ -0,0 +1 @@\n+a\n"},
      {"no newline at end", "a\nb", "a\nc",
       "--- o\n+++ n\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+c\n\\ No newline at end of "
       "file\n"},
      {"two hunks", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n", "x\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\ny\n",
       "--- o\n+++ n\n@@ -1,4 +1,4 @@\n-1\n+x\n 2\n 3\n 4\n@@ -9,4 +9,4 @@\n 9\n 10\n 11\n-12\n+y\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string diff = ZAXUnifiedDiff(c.before, c.after, "o", "n");
    EXPECT_EQ(diff, c.diff);
    bool ok = false;
    EXPECT_EQ(ApplyDiff(c.before, diff, ok), c.after);
    EXPECT_TRUE(ok);
  }
  // Random edits of a large text (the anchored path) apply back exactly.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::string> lines;
    for (int i = 0; i < 6000; ++i)
      lines.push_back("line " + std::to_string(random() % (round % 2 == 0 ? 100000 : 50)) + "\n");
    std::string before, after;
    for (const std::string& l : lines) before += l;
    for (const std::string& l : lines) {
      const unsigned roll = random() % 100;
      if (roll < 3) continue;
      if (roll < 6) after += "new " + std::to_string(random()) + "\n";
      after += roll < 9 ? "changed\n" : l;
    }
    bool ok = false;
    EXPECT_EQ(ApplyDiff(before, ZAXUnifiedDiff(before, after, "o", "n"), ok), after);
    EXPECT_TRUE(ok);
  }
}

// Catches invalid UTF-8 let through (or valid text altered) and control characters left raw.
TEST(ToolSafetyUnits, TextsAreValidUtf8AndTerminalSafe) {
  struct Case {
    std::string in;
    std::string utf8;
    std::string terminal;
  };
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "plain", "plain"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a" + r + "b", "a" + r + "b"},
      {"\xC0\xAF", r + r, r + r},                          // overlong '/'
      {"\xED\xA0\x80", r + r + r, r + r + r},              // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r, r + r + r + r},  // above U+10FFFF
      {"cut \xE2\x82", "cut " + r + r, "cut " + r + r},
      {"esc\x1b[31mred\r\x7f", "esc\x1b[31mred\r\x7f", "esc\\x1b[31mred\\r\\x7f"},
      {"tab\tnew\n", "tab\tnew\n", "tab\tnew\n"},
      {"c1 \xC2\x9B"
       "2J \xC2\xA0",
       "c1 \xC2\x9B"
       "2J \xC2\xA0",
       "c1 \\u009b2J \xC2\xA0"},
      {std::string("nul\0!", 5), std::string("nul\0!", 5), "nul\\x00!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ZAXValidUtf8(c.in), c.utf8);
    EXPECT_EQ(ZAXTerminalSafe(c.in), c.terminal);
    // The appending form keeps what the line holds already and adds the same text.
    std::string line = "kept\x1b: ";
    ZAXAppendTerminalSafe(line, c.in);
    EXPECT_EQ(line, "kept\x1b: " + c.terminal);
  }
}

// Catches a byte-parallel test that lets a control, DEL or non-ASCII byte pass (the terminal would get
// it raw) or refuses a printable one, at any position of a word or of the tail after the words.
TEST(ToolSafetyUnits, PrintableAsciiTestJudgesEveryByteAtEveryPosition) {
  for (std::size_t size = 1; size <= 19; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string text(size, 'a');
        text[at] = static_cast<char>(byte);
        const bool printable = byte >= 0x20 && byte <= 0x7E;
        if (ZAXIsPrintableAscii(text) != printable) {
          ADD_FAILURE() << "size " << size << ", byte " << byte << " at " << at;
          return;
        }
      }
    }
  }
  EXPECT_TRUE(ZAXIsPrintableAscii(""));
  EXPECT_TRUE(ZAXIsPrintableAscii(" ~~~~~~~~~~~~~~~~ "));
}

// Catches a safe save that overwrites a document another program replaced meanwhile, leaves a
// temporary file or a backup behind when the writer fails, or writes past the size limit.
TEST(ToolSafetyUnits, SafeSaveRefusesWhatItCannotDoSafely) {
  struct Case {
    const char* name;
    ZAXSafeSaveOptions options;
    // Writes the new content into the temporary file, doing to `document` what the case needs.
    bool (*write)(const std::string& temporary, const std::string& document, std::string& error);
    const char* error;     // part of the expected reason
    const char* document;  // the document's content afterwards
  };
  const Case cases[] = {
      {"the writer fails",
       {},
       [](const std::string& temporary, const std::string&, std::string& error) {
         WriteAll(temporary, "half");
         error = "the module broke";
         return false;
       },
       "the module broke",
       "original\n"},
      {"larger than the limit",
       {true, false, 4},
       [](const std::string& temporary, const std::string&, std::string&) {
         WriteAll(temporary, "new content\n");
         return true;
       },
       "more than the loader's limit",
       "original\n"},
      {"replaced by another program meanwhile",
       {},
       [](const std::string& temporary, const std::string& document, std::string&) {
         WriteAll(document + ".other", "the other program's\n");
         fs::rename(document + ".other", document);
         WriteAll(temporary, "new content\n");
         return true;
       },
       "was replaced by another program",
       "the other program's\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = FreshDir();
    const std::string document = (dir / "D.ZAXPART").string();
    WriteAll(document, "original\n");
    const ZAXSafeSaveResult result = ZAXSafeSave(
        document,
        [&](const std::string& temporary, std::string& error) { return c.write(temporary, document, error); },
        c.options);
    EXPECT_FALSE(result.saved);
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    EXPECT_EQ(ReadAll(document), c.document);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"D.ZAXPART"}) << "a temporary file or a backup was left";
  }
}

namespace {

// The hidden temporary files of a save of `document` in `dir`.
std::vector<std::string> SaveLeftovers(const fs::path& dir, const std::string& document) {
  std::vector<std::string> found;
  for (const std::string& name : Files(dir)) {
    if (name.rfind("." + document + ".zaxsave-", 0) == 0) found.push_back(name);
  }
  return found;
}

// A live second process holding an exclusive flock on `path` until the object goes.
class LockHolder {
 public:
  explicit LockHolder(const fs::path& path) {
    int ready[2], stop[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(stop, O_CLOEXEC) != 0) return;
    _pid = fork();
    if (_pid == 0) {
      close(ready[0]);
      close(stop[1]);  // else the child's own end keeps its read from seeing the parent's close
      const int fd = open(path.c_str(), O_RDONLY);
      const char ok = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
      (void)!write(ready[1], &ok, 1);
      char ignored;
      (void)!read(stop[0], &ignored, 1);  // until the parent closes its end
      _exit(0);
    }
    close(ready[1]);
    close(stop[0]);
    _stop = stop[1];
    char ok = 'n';
    _locked = read(ready[0], &ok, 1) == 1 && ok == 'y';
    close(ready[0]);
  }
  ~LockHolder() {
    if (_stop >= 0) close(_stop);
    if (_pid > 0) waitpid(_pid, nullptr, 0);
  }
  bool Locked() const { return _locked; }

 private:
  pid_t _pid = -1;
  int _stop = -1;
  bool _locked = false;
};

// The result of ZAXDocumentLock::Acquire on `path` in another process.
ZAXDocumentLock::Result AcquireElsewhere(const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    ZAXDocumentLock lock;
    std::string error;
    _exit(static_cast<int>(lock.Acquire(path, error)));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return static_cast<ZAXDocumentLock::Result>(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
}

}  // namespace

// Catches a lock that lets a second process in while the first still holds the document: before the
// save, and after its rename put a new (unlocked) file under the document's name.
TEST(ToolSafetyUnits, DocumentLockHoldsAcrossTheSaveRename) {
  const fs::path dir = FreshDir();
  const std::string document = (dir / "D.ZAXPART").string();
  WriteAll(document, "original\n");
  {
    ZAXDocumentLock lock;
    std::string error;
    ASSERT_EQ(lock.Acquire(document, error), ZAXDocumentLock::kLocked) << error;
    EXPECT_EQ(AcquireElsewhere(document), ZAXDocumentLock::kBusy) << "before the save";
    const ZAXSafeSaveResult saved = ZAXSafeSave(document,
                                                [](const std::string& temporary, std::string&) {
                                                  WriteAll(temporary, "new\n");
                                                  return true;
                                                },
                                                {});
    ASSERT_TRUE(saved.saved) << saved.error;
    EXPECT_EQ(ReadAll(document), "new\n");
    EXPECT_EQ(AcquireElsewhere(document), ZAXDocumentLock::kBusy) << "after the rename";
  }
  EXPECT_EQ(AcquireElsewhere(document), ZAXDocumentLock::kLocked) << "once the lock is released";
  EXPECT_EQ(SaveLeftovers(dir, "D.ZAXPART"), std::vector<std::string>{});
}

// Catches the hidden temporary file of a save killed by kill -9 staying forever, and a clean-up that
// removes what it must not: a leftover while a live process holds the document's lock (the run skips
// the document), one a live process holds locked (a save in progress), the document itself or a
// symbolic link under such a name, a name that only looks alike.
TEST(ToolSafety, LeftoverOfAKilledSaveIsRemovedOnlyWhenNoLiveProcessCanOwnIt) {
  if (!ZAX_FAULT_STEPS) GTEST_SKIP() << "built without ZAX_FAULT_STEPS: the tool cannot be killed mid-save";
  const std::string original = Sample("Bracket.ZAXPART");
  const std::string cleaned = CleanedForm("Bracket.ZAXPART", original);
  for (const char* step : {"temp-created", "temp-written", "temp-synced", "backup-made"}) {
    SCOPED_TRACE(step);
    const fs::path dir = FreshDir();
    WriteAll(dir / "Bracket.ZAXPART", original);
    const ToolRun killed =
        Tool(dir, "--clean --quiet Bracket.ZAXPART", "ZAXBATCHCLEAN_FAULT_STEP=" + std::string(step));
    ASSERT_EQ(killed.status, 128 + SIGKILL) << killed.err;
    const std::vector<std::string> left = SaveLeftovers(dir, "Bracket.ZAXPART");
    ASSERT_EQ(left.size(), 1u) << "the kill left no temporary file to clean up";
    const fs::path leftover = dir / left[0];
    // Look-alikes that are not leftovers: kept whatever happens.
    fs::create_symlink(dir / "Plate.ZAXPART", dir / ".Bracket.ZAXPART.zaxsave-SYMLNK");
    WriteAll(dir / ".Bracket.ZAXPART.zaxsave-SHORT", "not ours\n");
    WriteAll(dir / ".Other.ZAXPART.zaxsave-OTHER1", "not this document's\n");
    {  // a live second process holds the document: the run skips it and touches nothing
      LockHolder holder(dir / "Bracket.ZAXPART");
      ASSERT_TRUE(holder.Locked());
      const ToolRun skipped = Tool(dir, "--clean --quiet Bracket.ZAXPART");
      EXPECT_EQ(skipped.status, 2) << skipped.err;
      EXPECT_NE(skipped.err.find("being cleaned by another process; skipped"), std::string::npos)
          << skipped.err;
      EXPECT_TRUE(fs::exists(leftover));
      EXPECT_EQ(ReadAll(dir / "Bracket.ZAXPART"), original);
    }
    {  // a live process holds the leftover itself locked, as a save in progress does: kept
      LockHolder holder(leftover);
      ASSERT_TRUE(holder.Locked());
      const ToolRun kept = Tool(dir, "--clean --quiet --no-backup --diff Bracket.ZAXPART");
      (void)kept;  // a dry run claims nothing and removes nothing
      EXPECT_TRUE(fs::exists(leftover));
      const ToolRun run = Tool(dir, "--clean --quiet Bracket.ZAXPART");
      EXPECT_NE(run.err.find("kept '" + fs::canonical(leftover).string() + "': a live process is writing it"),
                std::string::npos)
          << run.err;
      EXPECT_TRUE(fs::exists(leftover));
      EXPECT_EQ(ReadAll(dir / "Bracket.ZAXPART"), cleaned);
    }
    // No process left: the next run removes the leftover and says so.
    const ToolRun run = Tool(dir, "--clean --quiet Bracket.ZAXPART");
    EXPECT_NE(run.err.find("removed '" + (fs::canonical(dir) / left[0]).string() +
                           "', the temporary file of an interrupted save"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_EQ(ReadAll(dir / "Bracket.ZAXPART"), cleaned);
    EXPECT_EQ(ReadAll(dir / "Bracket.ZAXPART.bak"), original);
    EXPECT_EQ(ReadAll(dir / ".Bracket.ZAXPART.zaxsave-SHORT"), "not ours\n");
    EXPECT_EQ(ReadAll(dir / ".Other.ZAXPART.zaxsave-OTHER1"), "not this document's\n");
    EXPECT_TRUE(fs::is_symlink(dir / ".Bracket.ZAXPART.zaxsave-SYMLNK"));
  }
}

// Catches a clean-up of leftovers that removes the document or a backup reached under a leftover's
// name (a hard link), a folder or another document's leftover, or says nothing of what it removed.
TEST(ToolSafetyUnits, LeftoverCleanUpKeepsTheDocumentAndItsBackups) {
  const fs::path dir = FreshDir();
  const std::string document = (fs::canonical(dir) / "D.ZAXPART").string();
  WriteAll(document, "document\n");
  WriteAll(document + ".bak", "first backup\n");
  WriteAll(document + ".bak.1", "second backup\n");
  fs::create_hard_link(document, dir / ".D.ZAXPART.zaxsave-DOCMNT");
  fs::create_hard_link(document + ".bak.1", dir / ".D.ZAXPART.zaxsave-BACKUP");
  fs::create_directory(dir / ".D.ZAXPART.zaxsave-FOLDER");
  WriteAll(dir / ".D.ZAXPART.zaxsave-LEFTOV", "half a save");
  WriteAll(dir / ".E.ZAXPART.zaxsave-OTHERS", "another document's");
  std::vector<std::string> notes;
  ZAXSafeRemoveSaveLeftovers(document, notes);
  const std::vector<std::string> expected = {"removed '" +
                                             (fs::canonical(dir) / ".D.ZAXPART.zaxsave-LEFTOV").string() +
                                             "', the temporary file of an interrupted save"};
  EXPECT_EQ(notes, expected);
  const std::vector<std::string> left = {".D.ZAXPART.zaxsave-BACKUP",
                                         ".D.ZAXPART.zaxsave-DOCMNT",
                                         ".D.ZAXPART.zaxsave-FOLDER",
                                         ".E.ZAXPART.zaxsave-OTHERS",
                                         "D.ZAXPART",
                                         "D.ZAXPART.bak",
                                         "D.ZAXPART.bak.1"};
  EXPECT_EQ(Files(dir), left);
  EXPECT_EQ(ReadAll(document), "document\n");
  EXPECT_EQ(ReadAll(document + ".bak.1"), "second backup\n");
}

// Catches a claim of a document that lists its whole folder again (the search for an interrupted
// save's leftovers): the time per document then grows with the folder's size, and a folder of 20,000
// documents took minutes instead of seconds. Per document, 6,000 documents in one folder must cost less
// than 1.5 times what 600 do (linear work gives under one, the fixed start-up weighing on the smaller
// run; a listing per document gave about 4).
TEST(ToolSafety, CleaningAFolderOfManyDocumentsStaysLinear) {
  const std::string plate = Sample("Plate.ZAXPART");
  const auto secondsPerDocument = [&](int count) {
    double best = 1e9;
    for (int round = 0; round < 2; ++round) {
      const fs::path dir = FreshDir();
      for (int i = 0; i < count; ++i) WriteAll(dir / ("P" + std::to_string(i) + ".ZAXPART"), plate);
      const auto start = std::chrono::steady_clock::now();
      const ToolRun run = Tool(dir, "--clean --quiet --no-backup .");
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status << run.err;
      best = std::min(best, took.count() / count);
      fs::remove_all(dir);
    }
    return best;
  };
  const double small = secondsPerDocument(600), large = secondsPerDocument(6000);
  EXPECT_LT(large, 1.5 * small) << "per document: " << large * 1e6 << " us for 6,000 against " << small * 1e6
                                << " us for 600";
}

namespace {

// A small FAT file system (no hard links, no modes) in an image file, mounted through FUSE on
// `<dir>/fat` for the object's life. Mounted() is false with Why() when this machine cannot do it.
class FatMount {
 public:
  explicit FatMount(const fs::path& dir) : _image(dir / "fat.img"), _point(dir / "fat") {
    if (geteuid() != 0 || access("/dev/fuse", R_OK | W_OK) != 0) {
      _why = "not root or no /dev/fuse";
      return;
    }
    fs::create_directory(_point);
    const std::string make = "mkfs.vfat -C '" + _image.string() + "' 8192 > /dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
      _why = "mkfs.vfat (dosfstools) failed or is missing";
      return;
    }
    const std::string mount =
        "fusefat -o rw+ '" + _image.string() + "' '" + _point.string() + "' > /dev/null 2>&1";
    if (std::system(mount.c_str()) != 0) {
      _why = "fusefat failed or is missing";
      return;
    }
    _mounted = true;
  }
  ~FatMount() {
    if (_mounted) {
      const std::string unmount = "fusermount -u '" + _point.string() +
                                  "' > /dev/null 2>&1 || fusermount -uz '" + _point.string() +
                                  "' > /dev/null 2>&1";
      (void)std::system(unmount.c_str());
    }
    std::error_code ignored;
    fs::remove(_image, ignored);  // 8 MB; the rest of the test's folder stays, as other tests leave theirs
  }
  bool Mounted() const { return _mounted; }
  const std::string& Why() const { return _why; }
  const fs::path& Point() const { return _point; }

 private:
  fs::path _image, _point;
  bool _mounted = false;
  std::string _why;
};

}  // namespace

// Catches a save that fails, or loses the original, where the file system has no hard links (the
// backup is then a synced copy renamed into place, the rename without replacement emulated): on a
// real FAT file system, run whole and killed by kill -9 at every step of that path, the document is
// the original or the complete new file, the backup complete or absent, an older backup untouched,
// and the next run finishes the work and removes every temporary file the kill left.
TEST(ToolSafety, SaveWithoutHardLinksKeepsTheOriginalOrTheNewFileAtEveryKill) {
  const fs::path dir = FreshDir();
  FatMount fat(dir);
  if (!fat.Mounted()) GTEST_SKIP() << "no FAT file system can be mounted here (" << fat.Why() << ")";
  const fs::path mnt = fat.Point();
  WriteAll(mnt / "probe", "x");
  if (link((mnt / "probe").c_str(), (mnt / "probe2").c_str()) == 0 || errno != EPERM) {
    GTEST_SKIP() << "the mounted file system has hard links: the fallback is not reached";
  }
  fs::remove(mnt / "probe");
  const std::string original = Sample("Bracket.ZAXPART");
  const std::string cleaned = CleanedForm("Bracket.ZAXPART", original);
  std::vector<std::string> steps = {""};
  if (ZAX_FAULT_STEPS) {
    steps.insert(steps.end(), {"temp-created", "temp-written", "temp-synced", "backup-start", "backup-copied",
                               "backup-made", "renamed", "folder-synced"});
  } else {
    std::printf("built without ZAX_FAULT_STEPS: only the whole save is tested on FAT\n");
  }
  const std::string args = "--clean --quiet --output-dir ../out Bracket.ZAXPART";
  for (const bool olderBackup : {false, true}) {
    for (const std::string& step : steps) {
      SCOPED_TRACE((step.empty() ? std::string("no kill") : "killed at " + step) +
                   (olderBackup ? ", an older backup exists" : ""));
      for (const auto& entry : fs::directory_iterator(mnt)) fs::remove_all(entry.path());
      WriteAll(mnt / "Bracket.ZAXPART", original);
      if (olderBackup) WriteAll(mnt / "Bracket.ZAXPART.bak", "older backup\n");
      const fs::path backup = mnt / (olderBackup ? "Bracket.ZAXPART.bak.1" : "Bracket.ZAXPART.bak");
      const ToolRun run = Tool(mnt, args, step.empty() ? "" : "ZAXBATCHCLEAN_FAULT_STEP=" + step);
      EXPECT_EQ(run.status, step.empty() ? 1 : 128 + SIGKILL) << run.err;  // 1: KNR_0 stays
      ExpectOriginalOrNewFile(mnt, original, cleaned, backup, olderBackup);
      // The next run finishes: the document cleaned, the original kept, no temporary file left.
      const ToolRun again = Tool(mnt, args);
      EXPECT_EQ(again.status, 1) << again.err;
      EXPECT_EQ(ReadAll(mnt / "Bracket.ZAXPART"), cleaned);
      EXPECT_EQ(ReadAll(backup), original);
      if (olderBackup) {
        EXPECT_EQ(ReadAll(mnt / "Bracket.ZAXPART.bak"), "older backup\n");
      }
      for (const std::string& file : Files(mnt)) {
        EXPECT_EQ(file.find(".zax"), std::string::npos) << file << " left after the next run";
      }
    }
  }
}

namespace {

// The reports of `dir`/`folder` under their final names (temporary ".…zaxout-" files left out), by name.
std::map<std::string, std::string> FinalReports(const fs::path& folder) {
  std::map<std::string, std::string> reports;
  if (!fs::is_directory(folder)) return reports;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name[0] != '.') reports[name] = ReadAll(entry.path());
  }
  return reports;
}

constexpr const char* kThreeDocuments =
    "--quiet --creation-date fixed --output-dir out Bracket.ZAXPART Plate.ZAXPART Untitled.ZAXPART";

// The unfinished output folders (".out.partial-XXXXXX") that runs left in `dir`, by path.
std::vector<fs::path> UnfinishedFolders(const fs::path& dir) {
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind(".out.partial-", 0) == 0) folders.push_back(entry.path());
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

}  // namespace

// Catches a new report renamed into place before it is complete, or a run that reports success before
// its unsynced new reports were made durable: a kill after the first rename or just before the one sync
// leaves complete reports (or none) under final names and a failed exit status. The output folder
// exists before the run (a folder the run makes itself is published at its end: the next test).
TEST(ToolSafety, KillDuringARunLeavesOnlyCompleteReportsUnderFinalNames) {
  if (!ZAX_FAULT_STEPS) GTEST_SKIP() << "built without ZAX_FAULT_STEPS: the tool cannot be killed mid-run";
  const fs::path reference = CopySamples(FreshDir());
  ASSERT_EQ(Tool(reference, kThreeDocuments).status, 1);
  const std::map<std::string, std::string> complete = FinalReports(reference / "out");
  ASSERT_EQ(complete.size(), 3u);
  for (const auto& [step, finals] :
       {std::pair<std::string, std::size_t>{"output-new-renamed", 1}, {"outputs-before-sync", 3}}) {
    SCOPED_TRACE(step);
    const fs::path dir = CopySamples(FreshDir());
    fs::create_directory(dir / "out");
    const ToolRun run = Tool(dir, kThreeDocuments, "ZAXBATCHCLEAN_FAULT_STEP=" + step);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.status, 1) << "a killed run must not look like a finished one";
    const std::map<std::string, std::string> left = FinalReports(dir / "out");
    EXPECT_EQ(left.size(), finals);
    for (const auto& [name, text] : left) EXPECT_EQ(text, complete.at(name)) << name;
  }
}

// Catches an output folder published under its final name before its reports are durable, a report
// left short or missing in it, or a killed run that looks finished: a kill after the first report, before
// the sync, before and after the folder's rename leaves the reports written so far whole, in the
// unfinished folder (and nothing under the final name) until the rename, in the final folder after it.
TEST(ToolSafety, KillDuringARunThatMadeItsFolderLeavesWholeReportsInTheUnfinishedOrTheFinalFolder) {
  if (!ZAX_FAULT_STEPS) GTEST_SKIP() << "built without ZAX_FAULT_STEPS: the tool cannot be killed mid-run";
  const fs::path reference = CopySamples(FreshDir());
  ASSERT_EQ(Tool(reference, kThreeDocuments).status, 1);
  EXPECT_TRUE(UnfinishedFolders(reference).empty()) << "a finished run leaves no unfinished folder";
  const std::map<std::string, std::string> complete = FinalReports(reference / "out");
  ASSERT_EQ(complete.size(), 3u);
  struct Case {
    const char* step;
    std::size_t unfinished;  // whole reports in the unfinished folder afterwards
    std::size_t finals;      // reports in the final folder
  };
  for (const Case& c : {Case{"output-new-created", 1, 0}, Case{"outputs-before-sync", 3, 0},
                        Case{"outputs-before-publish", 3, 0}, Case{"output-folder-published", 0, 3}}) {
    SCOPED_TRACE(c.step);
    const fs::path dir = CopySamples(FreshDir());
    const ToolRun run = Tool(dir, kThreeDocuments, "ZAXBATCHCLEAN_FAULT_STEP=" + std::string(c.step));
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.status, 1) << "a killed run must not look like a finished one";
    const std::vector<fs::path> unfinished = UnfinishedFolders(dir);
    ASSERT_EQ(unfinished.size(), c.unfinished == 0 ? 0u : 1u);
    EXPECT_EQ(fs::exists(dir / "out"), c.finals != 0);
    const std::map<std::string, std::string> left =
        c.unfinished == 0 ? FinalReports(dir / "out") : FinalReports(unfinished[0]);
    EXPECT_EQ(left.size(), c.unfinished + c.finals);
    for (const auto& [name, text] : left) EXPECT_EQ(text, complete.at(name)) << name;
  }
}

// Catches a folder made unfinished that changes what a run prints or writes, or that a spelling of the
// folder defeats (a trailing '/', "./", missing parents, an absolute path, a name of 250 bytes): for
// each, a run into a new folder prints, reports and writes (HTML, SARIF, JSON) byte for byte what the
// same run into an existing folder does, and leaves no unfinished folder.
TEST(ToolSafety, RunIntoANewFolderWritesWhatARunIntoAnExistingOneWrites) {
  const std::string outputs = " --html h.html --sarif s.sarif --json j.json ";
  const std::string longest(250, 'n');  // a folder name whose unfinished form would be too long
  for (const std::string& spelling :
       std::vector<std::string>{"out", "out/", "./out", "a/b/out", "ABSOLUTE/out", longest}) {
    SCOPED_TRACE(spelling);
    std::map<std::string, std::string> seen[2];
    for (const bool exists : {true, false}) {
      const fs::path dir = CopySamples(FreshDir());
      std::string folder = spelling;
      if (folder.rfind("ABSOLUTE", 0) == 0) folder = (dir / "out").string();
      if (exists) fs::create_directories(dir / folder);
      const ToolRun run = Tool(dir, "--quiet --creation-date fixed --output-dir '" + folder + "'" + outputs +
                                        "Bracket.ZAXPART Plate.ZAXPART Untitled.ZAXPART");
      EXPECT_EQ(run.status, 1) << run.err;
      std::map<std::string, std::string>& files = seen[exists ? 0 : 1];
      files = FinalReports(dir / folder);
      EXPECT_EQ(files.size(), 3u);
      files["stdout"] = run.out;
      files["stderr"] = run.err;
      for (const char* whole : {"h.html", "s.sarif", "j.json"}) files[whole] = ReadAll(dir / whole);
      for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos) << entry.path();
      }
      for (auto& [name, text] : files) {  // the two runs' folders differ: compared without their paths
        for (std::size_t at; (at = text.find(dir.string())) != std::string::npos;)
          text.replace(at, dir.string().size(), "DIR");
      }
    }
    for (const auto& [name, text] : seen[0]) EXPECT_TRUE(seen[1][name] == text) << name << " differs";
  }
}

// Catches reports of documents of the same name that get another name, lose their number or hold
// another document's report, in a folder the run makes and in one that exists: the first keeps the
// plain name, the next ones ".2", ".3" in the order given, each the report of its own document.
TEST(ToolSafety, DocumentsOfOneNameGetNumberedReportsOfTheirOwn) {
  const fs::path reference = CopySamples(FreshDir());
  ASSERT_EQ(Tool(reference, kThreeDocuments).status, 1);
  const std::map<std::string, std::string> alone = FinalReports(reference / "out");
  ASSERT_EQ(alone.size(), 3u);
  const char* const samples[] = {"Bracket.ZAXPART", "Plate.ZAXPART", "Untitled.ZAXPART"};  // kThreeDocuments
  for (const bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "an existing folder" : "a folder the run makes");
    const fs::path dir = FreshDir();
    const char* const folders[] = {"a", "b", "c"};
    for (std::size_t i = 0; i < 3; ++i) {
      fs::create_directories(dir / folders[i]);
      WriteAll(dir / folders[i] / "Part.ZAXPART", Sample(samples[i]));
    }
    if (exists) fs::create_directories(dir / "out");
    const ToolRun run = Tool(
        dir, "--quiet --creation-date fixed --output-dir out a/Part.ZAXPART b/Part.ZAXPART c/Part.ZAXPART");
    EXPECT_EQ(run.status, 1) << run.err;
    const std::map<std::string, std::string> reports = FinalReports(dir / "out");
    const char* const names[] = {"Part.ZAXPART.report.txt", "Part.ZAXPART.2.report.txt",
                                 "Part.ZAXPART.3.report.txt"};
    EXPECT_EQ(reports.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(names[i]);
      const auto found = reports.find(names[i]);
      ASSERT_NE(found, reports.end());
      EXPECT_TRUE(found->second == alone.at(std::string(samples[i]) + ".report.txt"));
    }
  }
}

// Catches a run that replaces (or writes into) an output folder another program made while it ran,
// loses its own reports then, or says it succeeded: the other folder is kept as it was, the run's
// reports stay whole in its unfinished folder, and the message names both, with a failed status.
TEST(ToolSafety, OutputFolderMadeByAnotherProgramDuringTheRunIsNeverReplaced) {
  if (!ZAX_FAULT_STEPS) GTEST_SKIP() << "built without ZAX_FAULT_STEPS: the tool cannot be stopped mid-run";
  const fs::path reference = CopySamples(FreshDir());
  ASSERT_EQ(Tool(reference, kThreeDocuments).status, 1);
  const std::map<std::string, std::string> complete = FinalReports(reference / "out");
  ASSERT_EQ(complete.size(), 3u);
  for (const bool empty : {true, false}) {  // rename(2) would replace an empty folder
    SCOPED_TRACE(empty ? "an empty folder" : "a folder with a file");
    const fs::path dir = CopySamples(FreshDir());
    const std::string script = "cd '" + dir.string() +
                               "' && ZAXBATCHCLEAN_FAULT_STEP=outputs-before-publish "
                               "ZAXBATCHCLEAN_FAULT_ACTION=stop exec '" +
                               ZAX_EXAMPLES_TOOL + "' " + kThreeDocuments + " > out.txt 2> err.txt";
    std::vector<std::string> words = {"/bin/sh", "-c", script};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the run ended before publishing its folder";
    fs::create_directory(dir / "out");  // another program takes the final name meanwhile
    if (!empty) WriteAll(dir / "out" / "theirs.txt", "their file\n");
    kill(pid, SIGCONT);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
    const std::vector<fs::path> unfinished = UnfinishedFolders(dir);
    ASSERT_EQ(unfinished.size(), 1u);
    EXPECT_EQ(FinalReports(unfinished[0]), complete) << "the run's reports are kept whole";
    const std::map<std::string, std::string> theirs =
        empty ? std::map<std::string, std::string>{}
              : std::map<std::string, std::string>{{"theirs.txt", "their file\n"}};
    EXPECT_EQ(FinalReports(dir / "out"), theirs);
    const std::string err = ReadAll(dir / "err.txt");
    EXPECT_NE(err.find("cannot publish output folder 'out': another program made it during the run"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("kept in '" + unfinished[0].filename().string() + "'"), std::string::npos) << err;
  }
}

namespace {

// Fills `dir` with `count` documents D000, D001... cycling over the samples; answers `dir`.
fs::path FillManyDocuments(const fs::path& dir, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string sample = kSamples[i % std::size(kSamples)];
    char name[16];
    std::snprintf(name, sizeof name, "D%03d", i);
    WriteAll(dir / (name + sample.substr(sample.find('.'))), Sample(sample.c_str()));
  }
  return dir;
}

// Starts the tool in `dir` with `args` (output discarded), kills it with SIGKILL after `delay` and
// reaps it. Answers false when it could not be started.
bool RunToolKilledAfter(const fs::path& dir, const char* args, std::chrono::microseconds delay) {
  const std::string script =
      "cd '" + dir.string() + "' && exec '" + ZAX_EXAMPLES_TOOL + "' " + args + " > /dev/null 2> /dev/null";
  std::vector<std::string> words = {"/bin/sh", "-c", script};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0) return false;
  std::this_thread::sleep_for(delay);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return true;
}

}  // namespace

// Catches a report that the writer stage (which writes each report while the next document is
// checked) renames into place before it is whole, or writes under another document's name: a run of
// many documents killed by kill -9 at random moments leaves under each final name that document's
// complete report, and nothing else (in the unfinished folder, every report but the one being written).
TEST(ToolSafety, KillAtRandomMomentsOfAManyDocumentRunLeavesOnlyWholeReports) {
  constexpr int kDocuments = 240;
  constexpr const char* kArgs = "--quiet --creation-date fixed --output-dir out D*";
  const fs::path reference = FillManyDocuments(FreshDir(), kDocuments);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Tool(reference, kArgs).status, 1);
  const auto whole =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const std::map<std::string, std::string> complete = FinalReports(reference / "out");
  ASSERT_EQ(complete.size(), static_cast<std::size_t>(kDocuments));
  std::mt19937 random(20261225);
  std::uniform_int_distribution<long> delay(whole.count() / 10, whole.count());
  std::size_t fewest = complete.size(), most = 0;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path dir = FillManyDocuments(FreshDir(), kDocuments);
    ASSERT_TRUE(RunToolKilledAfter(dir, kArgs, std::chrono::microseconds(delay(random))));
    std::map<std::string, std::string> left = FinalReports(dir / "out");
    for (const auto& [name, text] : left) {
      ASSERT_EQ(complete.count(name), 1u) << name;
      EXPECT_EQ(text, complete.at(name)) << name;
    }
    // Killed before its folder was published: the reports are in the unfinished folder, every one whole
    // but the one being written, which is the start of its report.
    const std::vector<fs::path> unfinished = UnfinishedFolders(dir);
    ASSERT_LE(unfinished.size(), 1u);
    EXPECT_TRUE(unfinished.empty() || left.empty()) << "published and unfinished at once";
    if (!unfinished.empty()) {
      int cut = 0;
      for (const auto& [name, text] : FinalReports(unfinished[0])) {
        ASSERT_EQ(complete.count(name), 1u) << name;
        if (text == complete.at(name)) {
          left.emplace(name, text);
          continue;
        }
        ++cut;
        EXPECT_EQ(complete.at(name).compare(0, text.size(), text), 0)
            << name << " is not a start of its report";
      }
      EXPECT_LE(cut, 1) << "more than the report being written is short";
    }
    fewest = std::min(fewest, left.size());
    most = std::max(most, left.size());
  }
  std::printf("random kills of a %d-document run: %zu to %zu whole reports left (a whole run %.0f ms)\n",
              kDocuments, fewest, most, whole.count() / 1000.0);
}

// Catches clean reports written behind the saves (e.g. on a writer thread): killed at any moment, a
// clean run leaves every document it saved, but the one in hand, with its complete report, since
// what was corrected cannot be told again once the document is clean.
TEST(ToolSafety, KillDuringACleanRunLeavesNoSavedDocumentWithoutItsReport) {
  constexpr int kDocuments = 240;
  constexpr const char* kArgs = "--clean --quiet --creation-date fixed --output-dir out D*";
  const fs::path reference = FillManyDocuments(FreshDir(), kDocuments);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_LE(Tool(reference, kArgs).status, 1);
  const auto whole =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const std::map<std::string, std::string> complete = FinalReports(reference / "out");
  ASSERT_EQ(complete.size(), static_cast<std::size_t>(kDocuments));
  std::mt19937 random(20261226);
  std::uniform_int_distribution<long> delay(whole.count() / 10, whole.count() * 9 / 10);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path dir = FillManyDocuments(FreshDir(), kDocuments);
    const fs::path originals = FillManyDocuments(FreshDir(), kDocuments);
    ASSERT_TRUE(RunToolKilledAfter(dir, kArgs, std::chrono::microseconds(delay(random))));
    const std::map<std::string, std::string> left = FinalReports(dir / "out");
    int savedWithoutReport = 0;
    for (const auto& entry : fs::directory_iterator(originals)) {
      const std::string name = entry.path().filename().string();
      if (ReadAll(dir / name) == ReadAll(entry.path())) continue;  // not saved
      if (left.count(name + ".report.txt") == 0) ++savedWithoutReport;
    }
    EXPECT_LE(savedWithoutReport, 1) << "saved documents whose clean report is missing";
    for (const auto& [name, text] : left) EXPECT_EQ(text, complete.at(name)) << name;
  }
}

// Catches an existing report replaced without the full protocol (its new content synced before the
// rename): a kill at that sync leaves the old report as it was, while new reports never reach it.
TEST(ToolSafety, ExistingReportIsReplacedOnlyAfterItsNewContentIsSynced) {
  if (!ZAX_FAULT_STEPS) GTEST_SKIP() << "built without ZAX_FAULT_STEPS: the tool cannot be killed mid-run";
  const fs::path dir = CopySamples(FreshDir());
  const std::string fault = "ZAXBATCHCLEAN_FAULT_STEP=output-synced";
  ASSERT_EQ(Tool(dir, kThreeDocuments, fault).status, 1) << "new reports need no per-file sync";
  const std::map<std::string, std::string> complete = FinalReports(dir / "out");
  ASSERT_EQ(complete.size(), 3u);
  fs::remove(dir / "out" / "Bracket.ZAXPART.report.txt");
  WriteAll(dir / "out" / "Plate.ZAXPART.report.txt", "old report\n");
  const ToolRun run = Tool(dir, kThreeDocuments, fault);
  EXPECT_NE(run.status, 1);
  const std::map<std::string, std::string> left = FinalReports(dir / "out");
  EXPECT_EQ(left.at("Plate.ZAXPART.report.txt"), "old report\n");
  if (left.count("Bracket.ZAXPART.report.txt") != 0) {
    EXPECT_EQ(left.at("Bracket.ZAXPART.report.txt"), complete.at("Bracket.ZAXPART.report.txt"));
  }
  ASSERT_EQ(Tool(dir, kThreeDocuments).status, 1);
  EXPECT_EQ(FinalReports(dir / "out"), complete);
}

// Catches a commit that takes a replacing output for a new one (and so skips its syncs), or gives a new
// output another mode than a new file gets: new, existing, and appeared-since-Prepare outputs.
TEST(ToolSafetyUnits, OutputFileSyncsEveryReplacementAndDefersOnlyNewFiles) {
  const fs::path dir = FreshDir();
  const mode_t mask = umask(022);
  umask(mask);
  struct Case {
    const char* name;
    const char* before;   // content at Prepare; null: none
    const char* appears;  // content put there between Prepare and Commit; null: none
    bool deferred;
  };
  for (const Case& c : {Case{"new.txt", nullptr, nullptr, true}, Case{"old.txt", "old\n", nullptr, false},
                        Case{"raced.txt", nullptr, "other\n", false}}) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir / c.name;
    if (c.before != nullptr) {
      WriteAll(path, c.before);
      ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    }
    ZAXOutputFile file;
    std::string error;
    ASSERT_TRUE(file.Prepare(path.string(), error, true)) << error;
    if (c.appears != nullptr) WriteAll(path, c.appears);
    ASSERT_TRUE(file.WriteAndCommit("content\n", error)) << error;
    EXPECT_EQ(file.SyncDeferred(), c.deferred);
    EXPECT_EQ(ReadAll(path), "content\n");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.before != nullptr ? 0640u : (0666u & ~mask));
  }
  std::string error;
  EXPECT_TRUE(ZAXSyncOutputFolder(dir.string(), error)) << error;
  EXPECT_FALSE(ZAXSyncOutputFolder((dir / "absent").string(), error));
  EXPECT_NE(error.find("absent"), std::string::npos) << error;
}

// Catches a write of pieces that drops, repeats or reorders a piece: more pieces than one system call
// takes, empty ones among them, a large one, none at all; into a new planned output and over an
// existing one.
TEST(ToolSafetyUnits, OutputWrittenInPiecesHoldsThemEndToEnd) {
  const fs::path dir = FreshDir();
  std::vector<std::string> texts;
  for (int i = 0; i < 40; ++i)
    texts.push_back(i % 7 == 3 ? std::string() : std::string(1 + i * 37, 'a' + i % 26));
  texts.insert(texts.begin() + 20, std::string(3 << 20, 'L'));
  struct Case {
    const char* name;
    std::size_t count;
  };
  for (const Case& c : {Case{"no piece", 0}, Case{"one piece", 1}, Case{"two pieces", 2},
                        Case{"sixteen pieces", 16}, Case{"every piece", texts.size()}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::string_view> parts(texts.begin(), texts.begin() + static_cast<long>(c.count));
    std::string expected;
    for (const std::string_view part : parts) expected.append(part);
    for (const bool existing : {false, true}) {
      const fs::path path = dir / (existing ? "existing.txt" : "new.txt");
      if (existing) WriteAll(path, "old content\n");
      ZAXOutputFile file;
      std::string error;
      if (existing) {
        ASSERT_TRUE(file.Prepare(path.string(), error)) << error;
      } else {
        file.PlanNew(path.string());
      }
      ASSERT_TRUE(file.WritePartsAndCommit(parts.data(), parts.size(), error)) << error;
      EXPECT_TRUE(ReadAll(path) == expected) << (existing ? "existing" : "new");
      fs::remove(path);
    }
  }
  fs::remove_all(dir);
}

// Catches a planned output (PlanNew) that touches the folder before it is written, takes another mode
// than a new file gets, or puts itself over a file that appeared at its name meanwhile without the full
// protocol (SyncDeferred must then be false: it was synced and the folder too); by its path and relative
// to its folder's descriptor.
TEST(ToolSafetyUnits, PlannedOutputIsMadeOnlyWhenWrittenAndReplacesALateFileSafely) {
  const fs::path dir = FreshDir();
  const mode_t mask = umask(022);
  umask(mask);
  const int folder = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  for (const bool raced : {false, true})
    for (const int folderFd : {static_cast<int>(AT_FDCWD), folder}) {
      SCOPED_TRACE(raced ? "a file appeared at its name" : "new");
      SCOPED_TRACE(folderFd == AT_FDCWD ? "by its path" : "relative to its folder");
      const fs::path path = dir / (raced ? "raced.txt" : "new.txt");
      {
        ZAXOutputFile file;
        file.PlanNew(path.string(), folderFd);
        EXPECT_EQ(file.WritePath(), "");
        EXPECT_TRUE(fs::is_empty(dir)) << "planning made a file";
        if (raced) WriteAll(path, "other\n");
        std::string error;
        ASSERT_TRUE(file.WriteAndCommit("content\n", error)) << error;
        EXPECT_EQ(file.SyncDeferred(), !raced);
      }
      EXPECT_EQ(ReadAll(path), "content\n");
      struct stat info {};
      ASSERT_EQ(stat(path.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
      fs::remove(path);
    }
  // Never written: nothing is left behind.
  {
    ZAXOutputFile file;
    file.PlanNew((dir / "unused.txt").string());
  }
  EXPECT_TRUE(fs::is_empty(dir));
  // A write that fails (the folder is gone) leaves no temporary file, and says which output failed.
  {
    const fs::path gone = FreshDir();
    const int goneFd = open(gone.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(goneFd, 0);
    fs::remove(gone);
    ZAXOutputFile file;
    file.PlanNew((gone / "late.txt").string(), goneFd);
    std::string error;
    EXPECT_FALSE(file.WriteAndCommit("content\n", error));
    EXPECT_NE(error.find((gone / "late.txt").string()), std::string::npos) << error;
    close(goneFd);
  }
  close(folder);
  fs::remove_all(dir);
}
