// Tests of what the batch tool prints and keeps between runs, on the built tool and copies of the
// sample documents: colour and the live progress line under a pseudo-terminal and none without one,
// the --quiet, default and --verbose line sets, the baseline and cache round trips, and the time limit
// handed to a module.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include "ToolTestFiles.h"
#include "ZAXBatchInputs.h"
#include "ZAXBatchPipeline.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using zax_tool_test::kSamples;
using zax_tool_test::ReadAll;
using zax_tool_test::WriteAll;

namespace {

// A fresh folder holding copies of the sample documents.
fs::path SampleFolder() {
  const char* base = getenv("TEST_TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/zaxoutput.XXXXXX";
  const char* made = mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  fs::path dir = made != nullptr ? fs::path(made) : fs::path("/tmp");
  for (const char* sample : kSamples) {
    fs::copy_file(fs::path(ZAX_EXAMPLES_SOURCE_DIR) / "documents" / sample, dir / sample);
  }
  return dir;
}

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
  double seconds = 0;
};

// Runs the tool in `dir` with `args` (a shell word list) on pipes, without ZAX_MODULE_PATH and NO_COLOR.
ToolRun Tool(const fs::path& dir, const std::string& args) {
  ToolRun run;
  const std::string command = "cd '" + dir.string() + "' && env -u ZAX_MODULE_PATH -u NO_COLOR '" +
                              ZAX_EXAMPLES_TOOL + "' " + args + " > tool.out 2> tool.err";
  const auto start = std::chrono::steady_clock::now();
  const int raw = std::system(command.c_str());
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadAll(dir / "tool.out");
  run.err = ReadAll(dir / "tool.err");
  return run;
}

// ToolOnTerminal's status when this machine gives no pseudo-terminal.
constexpr int kNoTerminal = -2;

// Runs the tool in `dir` with `args` on a pseudo-terminal (standard output and error both), with
// NO_COLOR set to `noColor` (null: unset). `out` is what the terminal received, line ends as "\n".
ToolRun ToolOnTerminal(const fs::path& dir, const std::vector<std::string>& args, const char* noColor) {
  ToolRun run;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    unsetenv("ZAX_MODULE_PATH");
    if (noColor != nullptr) {
      setenv("NO_COLOR", noColor, 1);
    } else {
      unsetenv("NO_COLOR");
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(ZAX_EXAMPLES_TOOL));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(ZAX_EXAMPLES_TOOL, argv.data());
    _exit(127);
  }
  if (pid < 0) {
    run.status = kNoTerminal;
    return run;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      run.out.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the tool closed the terminal
    }
  }
  close(master);
  int raw = 0;
  waitpid(pid, &raw, 0);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  for (std::size_t at; (at = run.out.find("\r\n")) != std::string::npos;) run.out.replace(at, 2, "\n");
  return run;
}

std::string Before(const std::string& text, const std::string& marker) {
  return text.substr(0, text.find(marker));
}

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

const std::string kBracketLines =
    "Bracket.ZAXPART: Pocket.1: OBM_10 warning: Object 'Pocket.1' links to objects the document does not "
    "hold: profile -> 'Sketch.9'. [fixable]\n"
    "Bracket.ZAXPART: Pad.1: OBM_13 warning: Object 'Pad.1' of type 'Pad' has the name of an earlier object. "
    "[fixable]\n"
    "Bracket.ZAXPART: Thickness: KNR_0 error: Parameter 'Thickness' has the value 'three millimetres', "
    "which is not a number.\n"
    "Bracket.ZAXPART: Pad.1: PDS_2 error: Pad 'Pad.1' has the negative length -20. [fixable]\n";

}  // namespace

// Catches colour or a live progress line missing on a terminal, a progress line that scrolls or stays
// on the screen, and colour despite NO_COLOR.
TEST(ToolTerminal, ColourAndLiveProgressOnATerminal) {
  const fs::path dir = SampleFolder();
  const ToolRun run = ToolOnTerminal(dir, {"."}, nullptr);
  if (run.status == kNoTerminal)
    GTEST_SKIP() << "no pseudo-terminal here (forkpty failed): colour and progress not tested";
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("./Bracket.ZAXPART: Pad.1: PDS_2 \x1b[31merror\x1b[0m: Pad 'Pad.1'"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(" OBM_10 \x1b[33mwarning\x1b[0m: "), std::string::npos) << run.out;
  // The progress line is rewritten in place, never ended by a line feed, and erased before the summary.
  EXPECT_NE(run.out.find("\r\x1b[2K[1/4] ./Bracket.ZAXPART"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\r\x1b[2K[4/4] ./Untitled.ZAXPART: 4 found"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("remaining\n[", 0), std::string::npos) << run.out;
  const std::size_t last =
      run.out.rfind("[4/4] ./Untitled.ZAXPART: 4 found, 4 fixable, 0 corrected, 4 remaining");
  ASSERT_NE(last, std::string::npos);
  const std::size_t erased = run.out.find("\r\x1b[2K==== Summary\n", last);
  ASSERT_NE(erased, std::string::npos) << "the progress line is not erased before the summary: " << run.out;
  EXPECT_EQ(erased, run.out.find("\r\x1b[2K", last)) << run.out;
  EXPECT_EQ(Count(run.out, "\n[1/4]"), 0) << "a plain progress line on a terminal";

  for (const char* value : {"", "1"}) {
    SCOPED_TRACE(std::string("NO_COLOR=") + value);
    const ToolRun plain = ToolOnTerminal(dir, {"."}, value);
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(plain.out.find("\x1b[3"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find("\x1b[1;3"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("./Bracket.ZAXPART: Pad.1: PDS_2 error: Pad 'Pad.1'"), std::string::npos);
    EXPECT_NE(plain.out.find("\r\x1b[2K[1/4] ./Bracket.ZAXPART"), std::string::npos);  // progress stays live
  }
}

// Catches escape sequences written to a pipe or a file, and plain progress lines missing there.
TEST(ToolTerminal, NoEscapeSequencesWithoutATerminal) {
  const fs::path dir = SampleFolder();
  const ToolRun run = Tool(dir, ".");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("[1/4] ./Bracket.ZAXPART: 4 found, 3 fixable, 0 corrected, 4 remaining\n"),
            std::string::npos)
      << run.err;
}

// Catches --quiet printing more than the violations and the summary, the default dropping the
// per-document counts, --verbose dropping the library's reports, and --quiet with --verbose accepted.
TEST(ToolTerminal, QuietDefaultAndVerboseLineSets) {
  const fs::path dir = SampleFolder();
  const ToolRun quiet = Tool(dir, "--quiet Bracket.ZAXPART");
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(Before(quiet.out, "==== Summary"), kBracketLines);
  EXPECT_NE(quiet.out.find("total: 1 document, 4 found"), std::string::npos) << quiet.out;
  const std::string counts = "Bracket.ZAXPART: 4 found, 3 fixable, 0 corrected, 4 remaining\n";
  const ToolRun normal = Tool(dir, "Bracket.ZAXPART");
  EXPECT_EQ(Before(normal.out, "==== Summary"), kBracketLines + counts);
  const ToolRun verbose = Tool(dir, "--verbose Bracket.ZAXPART");
  const std::string head = kBracketLines + counts + "==== Check report of Bracket.ZAXPART\n";
  EXPECT_EQ(verbose.out.substr(0, head.size()), head);
  EXPECT_NE(verbose.out.find("Global Results"), std::string::npos);  // the library's synthetic table
  EXPECT_EQ(Before(normal.out, "==== Summary").find("Global Results"), std::string::npos);
  const ToolRun cleaned = Tool(dir, "--verbose --clean --no-backup Bracket.ZAXPART");
  EXPECT_NE(cleaned.out.find("==== Clean report of Bracket.ZAXPART\n"), std::string::npos);
  EXPECT_NE(cleaned.out.find(
                "Bracket.ZAXPART: Pad.1: PDS_2 error: Pad 'Pad.1' has the negative length -20. [fixed]\n"),
            std::string::npos)
      << cleaned.out;
  const ToolRun both = Tool(dir, "--quiet --verbose Bracket.ZAXPART");
  EXPECT_EQ(both.status, 2);
  EXPECT_NE(both.err.find("--verbose"), std::string::npos) << both.err;
}

// Catches a baseline that is not recorded on the first run, that leaves known findings in the outputs
// or the exit status, that hides a new finding, or a broken baseline silently recorded over.
TEST(ToolBaseline, RoundTrip) {
  const fs::path dir = SampleFolder();
  const ToolRun first = Tool(dir, "--quiet --baseline base.json .");
  EXPECT_EQ(first.status, 1);
  EXPECT_NE(first.out.find("baseline: 10 findings recorded in base.json\n"), std::string::npos) << first.out;
  const nlohmann::json recorded = nlohmann::json::parse(ReadAll(dir / "base.json"), nullptr, false);
  ASSERT_FALSE(recorded.is_discarded());
  EXPECT_EQ(recorded["schema"], "zaxbatchclean-baseline");
  EXPECT_EQ(recorded["version"], 1);
  EXPECT_EQ(recorded["findings"].size(), 10u);

  const ToolRun second = Tool(dir, "--quiet --baseline base.json --json r.json --sarif r.sarif .");
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_EQ(Before(second.out, "==== Summary"), "");
  EXPECT_NE(second.out.find("total: 4 documents, 0 found, 0 fixable, 0 corrected, 0 remaining\n"
                            "baselined: 10 findings (in base.json)\n"),
            std::string::npos)
      << second.out;
  const nlohmann::json json = nlohmann::json::parse(ReadAll(dir / "r.json"), nullptr, false);
  EXPECT_EQ(json["summary"]["baselined"], 10);
  EXPECT_EQ(json["summary"]["found"], 0);
  const nlohmann::json sarif = nlohmann::json::parse(ReadAll(dir / "r.sarif"), nullptr, false);
  EXPECT_EQ(sarif["runs"][0]["results"].size(), 0u);

  // A new violation in a document is reported, the known ones still left out.
  std::ofstream(dir / "Plate.ZAXPART", std::ios::app)
      << "object Height Parameter\n  property value = tall\nend\n";
  const ToolRun third = Tool(dir, "--quiet --baseline base.json .");
  EXPECT_EQ(third.status, 1);
  EXPECT_EQ(Before(third.out, "==== Summary"),
            "./Plate.ZAXPART: Height: KNR_0 error: Parameter 'Height' has the value 'tall', which is not a "
            "number.\n");
  EXPECT_NE(third.out.find("baselined: 10 findings (in base.json)\n"), std::string::npos) << third.out;

  const ToolRun update = Tool(dir, "--quiet --baseline base.json --update-baseline .");
  EXPECT_NE(update.out.find("baseline: 11 findings recorded in base.json\n"), std::string::npos)
      << update.out;
  EXPECT_EQ(Tool(dir, "--quiet --baseline base.json .").status, 0);

  std::ofstream(dir / "base.json", std::ios::trunc) << "{\"findings\": ";
  const ToolRun broken = Tool(dir, "--quiet --baseline base.json .");
  EXPECT_EQ(broken.status, 2);
  EXPECT_NE(broken.err.find("base.json"), std::string::npos) << broken.err;
  EXPECT_EQ(ReadAll(dir / "base.json"), "{\"findings\": ");
}

// Catches a cache that checks an unchanged document again (its report file, which only a check
// writes, comes back), reports other findings than the check, misses a changed document or
// configuration, fails on a damaged entry, or saves again a cleaned document that has nothing to fix.
TEST(ToolCache, RoundTrip) {
  const fs::path dir = SampleFolder();
  const ToolRun first = Tool(dir, "--quiet --cache cache --output-dir reports --json first.json .");
  EXPECT_EQ(first.status, 1);
  EXPECT_NE(first.out.find("cached: 0 documents\n"), std::string::npos) << first.out;
  for (const char* sample : kSamples) {
    EXPECT_TRUE(fs::remove(dir / "reports" / (std::string(sample) + ".report.txt"))) << sample;
  }

  const ToolRun second = Tool(dir, "--quiet --cache cache --output-dir reports --json second.json .");
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(Before(second.out, "==== Summary"), Before(first.out, "==== Summary"));
  EXPECT_NE(second.out.find("cached: 4 documents\n"), std::string::npos) << second.out;
  EXPECT_TRUE(fs::is_empty(dir / "reports")) << "a cached document was checked again (or left a file)";
  nlohmann::json a = nlohmann::json::parse(ReadAll(dir / "first.json"), nullptr, false);
  nlohmann::json b = nlohmann::json::parse(ReadAll(dir / "second.json"), nullptr, false);
  EXPECT_EQ(b["summary"]["cached"], 4);
  EXPECT_EQ(a["documents"], b["documents"]);

  // A changed document, a changed configuration, a damaged entry: checked again.
  std::ofstream(dir / "Plate.ZAXPART", std::ios::app) << "# a comment\n";
  EXPECT_NE(Tool(dir, "--quiet --cache cache .").out.find("cached: 3 documents\n"), std::string::npos);
  EXPECT_NE(Tool(dir, "--quiet --cache cache --severity 2 .").out.find("cached: 0 documents\n"),
            std::string::npos);
  for (const auto& entry : fs::directory_iterator(dir / "cache"))
    std::ofstream(entry.path(), std::ios::trunc) << "{";
  const ToolRun damaged = Tool(dir, "--quiet --cache cache .");
  EXPECT_EQ(damaged.status, 1) << damaged.err;
  EXPECT_NE(damaged.out.find("cached: 0 documents\n"), std::string::npos) << damaged.out;
  EXPECT_EQ(Before(damaged.out, "==== Summary"), Before(first.out, "==== Summary"));

  // Cleaning: a document with something to fix is cleaned; once nothing is fixable, it is skipped.
  const ToolRun clean = Tool(dir, "--quiet --clean --cache cache .");
  EXPECT_NE(clean.out.find("total: 4 documents, 10 found, 8 fixable, 8 corrected, 2 remaining\n"),
            std::string::npos);
  EXPECT_NE(clean.out.find("cached: 1 document\n"), std::string::npos) << clean.out;  // Plate: nothing to fix
  const std::string saved = ReadAll(dir / "Bracket.ZAXPART");
  const auto stamp = fs::last_write_time(dir / "Bracket.ZAXPART");
  const ToolRun again = Tool(dir, "--quiet --clean --cache cache .");
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.out.find("total: 4 documents, 2 found, 0 fixable, 0 corrected, 2 remaining\n"
                           "cached: 4 documents\n"),
            std::string::npos)
      << again.out;
  EXPECT_EQ(ReadAll(dir / "Bracket.ZAXPART"), saved);
  EXPECT_EQ(fs::last_write_time(dir / "Bracket.ZAXPART"), stamp);
  // What the cache says of the cleaned documents is what a check without it finds.
  EXPECT_EQ(Before(Tool(dir, "--quiet --cache cache .").out, "==== Summary"),
            Before(Tool(dir, "--quiet .").out, "==== Summary"));
}

// Catches a time limit that does not reach the module, a module that overruns it without a word,
// and a limit of 0 that is not "none".
TEST(ToolTimeLimit, HandedToTheModuleAndReportedWhenExceeded) {
  const fs::path dir = SampleFolder();
  std::ofstream(dir / "slow.fixture") << "sleep 5\n";
  std::ofstream(dir / "stubborn.fixture") << "sleep-through 1\n";
  const std::string modules = "--module-path '" + std::string(ZAX_TOOL_FIXTURE_MODULES) + "/good' ";
  const ToolRun stopped = Tool(dir, modules + "--quiet --time-limit 0.5 slow.fixture");
  EXPECT_EQ(stopped.status, 2);
  EXPECT_LT(stopped.seconds, 4.0) << "the module did not stop at the limit";
  EXPECT_NE(stopped.err.find(
                "cannot read 'slow.fixture': check failed: the fixture stopped at the time limit of 0.5"),
            std::string::npos)
      << stopped.err;
  const ToolRun overrun = Tool(dir, modules + "--quiet --time-limit 0.3 stubborn.fixture");
  EXPECT_EQ(overrun.status, 1) << overrun.err;
  EXPECT_NE(overrun.err.find("zaxbatchclean: warning: 'stubborn.fixture' took 1."), std::string::npos)
      << overrun.err;
  EXPECT_NE(overrun.err.find(" s, over the time limit of 0.3 s\n"), std::string::npos) << overrun.err;
  const ToolRun unlimited = Tool(dir, modules + "--quiet --time-limit 0 stubborn.fixture");
  EXPECT_EQ(unlimited.status, 1);
  EXPECT_EQ(unlimited.err.find("time limit"), std::string::npos) << unlimited.err;
  EXPECT_EQ(Tool(dir, modules + "--time-limit -1 stubborn.fixture").status, 2);
}

// Catches a baseline or a cache entry that a kill -9 at any moment leaves partly written: every
// baseline and entry on disk is whole JSON of its schema, or the previous one, and a later run that
// is not killed gives the right result from what was left.
TEST(ToolBaseline, KilledRunsLeaveWholeBaselinesAndCacheEntries) {
  const fs::path dir = SampleFolder();
  fs::create_directory(dir / "docs");
  for (int i = 0; i < 200; ++i)
    std::ofstream(dir / "docs" / ("d" + std::to_string(i) + ".fixture")) << "line " << i << "\n";
  const std::string modules = std::string(ZAX_TOOL_FIXTURE_MODULES) + "/good";
  auto start = [&](bool update) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      unsetenv("ZAX_MODULE_PATH");
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      if (update) {
        execl(ZAX_EXAMPLES_TOOL, ZAX_EXAMPLES_TOOL, "--module-path", modules.c_str(), "--quiet", "--baseline",
              "base.json", "--update-baseline", "--cache", "cache", "docs", static_cast<char*>(nullptr));
      } else {
        execl(ZAX_EXAMPLES_TOOL, ZAX_EXAMPLES_TOOL, "--module-path", modules.c_str(), "--quiet", "--baseline",
              "base.json", "--cache", "cache", "docs", static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    return pid;
  };
  auto whole = [](const fs::path& file, const char* schema) {
    const nlohmann::json json = nlohmann::json::parse(ReadAll(file), nullptr, false);
    return !json.is_discarded() && json.is_object() && json.value("schema", "") == schema;
  };
  // How long an unkilled run takes here, to spread the kills over it.
  const auto begin = std::chrono::steady_clock::now();
  int raw = 0;
  waitpid(start(true), &raw, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  ASSERT_TRUE(whole(dir / "base.json", "zaxbatchclean-baseline"));
  fs::remove_all(dir / "cache");
  std::mt19937 random(20261225);
  std::uniform_real_distribution<double> when(0.0, seconds * 1.1);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t pid = start(true);
    std::this_thread::sleep_for(std::chrono::duration<double>(when(random)));
    kill(pid, SIGKILL);
    waitpid(pid, &raw, 0);
    EXPECT_TRUE(whole(dir / "base.json", "zaxbatchclean-baseline")) << "the baseline was damaged";
    for (const auto& entry : fs::directory_iterator(dir / "cache")) {
      const std::string name = entry.path().filename().string();
      if (name[0] == '.') continue;  // a temporary file of the killed write, never read as an entry
      EXPECT_TRUE(whole(entry.path(), "zaxbatchclean-cache")) << name;
    }
  }
  waitpid(start(false), &raw, 0);
  EXPECT_EQ(WEXITSTATUS(raw), 0) << "every finding is in the baseline";
  const ToolRun last =
      Tool(dir, "--module-path '" + modules + "' --quiet --baseline base.json --cache cache docs");
  EXPECT_EQ(last.status, 0);
  EXPECT_NE(last.out.find("baselined: 200 findings (in base.json)\ncached: 200 documents\n"),
            std::string::npos)
      << last.out;
}

// Catches --cache or --baseline accepted in a sharded run, whose workers would each record a baseline
// of their own part and whose records carry no cached or baselined counts.
TEST(ToolCache, RefusedInShardedRuns) {
  const fs::path dir = SampleFolder();
  for (const char* args : {"--cache cache --jobs 2 .", "--baseline base.json --shard 1/2 .",
                           "--cache cache --run-dir run .", "--baseline base.json --jobs 2 ."}) {
    SCOPED_TRACE(args);
    const ToolRun run = Tool(dir, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--cache and --baseline do not work with --jobs, --shard or --run-dir yet"),
              std::string::npos)
        << run.err;
  }
  EXPECT_FALSE(fs::exists(dir / "cache"));
  EXPECT_FALSE(fs::exists(dir / "base.json"));
}

namespace {

// `text` percent-encoded as the SARIF writer encodes a URI path: letters, digits and "/._-~" stay.
std::string UriPathOf(const std::string& text) {
  std::string uri;
  for (const unsigned char c : text) {
    if (std::isalnum(c) != 0 || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      static const char* const kDigits = "0123456789ABCDEF";
      uri += '%';
      uri += kDigits[c >> 4];
      uri += kDigits[c & 15];
    }
  }
  return uri;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

// Catches any change of a byte of the merge's outputs (summary on standard output and in its file,
// SARIF, JSON, HTML) or of its exit status, for a fixed run folder of two tasks whose records hold
// escapes, non-ASCII text, replaced broken bytes, control characters, an unreadable document and an
// unsaved one (tool/tests/merge-run; the expected files are those of the tree-building writers).
TEST(ToolMerge, OutputsOfAFixedRunFolderAreTheExpectedBytes) {
  const fs::path fixture = fs::path(ZAX_EXAMPLES_SOURCE_DIR) / ".." / "tool" / "tests" / "merge-run";
  const fs::path dir = zax_tool_test::FreshDir("zaxmergegolden");
  fs::copy(fixture / "run", dir / "run", fs::copy_options::recursive);
  fs::copy(fixture / "root", dir / "root", fs::copy_options::recursive);
  // A record names its document through "docs/sub/..", a folder git cannot keep empty.
  fs::create_directories(dir / "root" / "docs" / "sub");
  const std::string root = (dir / "root").lexically_normal().string();
  for (const char* task : {"task-1-of-2", "task-2-of-2"}) {
    const fs::path file = dir / "run" / task / "task.json";
    WriteAll(file, Replaced(ReadAll(file), "@ROOT@", root));
  }
  const ToolRun run = Tool(dir, "merge run");
  EXPECT_EQ(run.status, 2) << run.err;  // an unreadable and an unsaved document
  EXPECT_EQ(run.err, "");
  const fs::path expected = fixture / "expected";
  const std::string summary = ReadAll(expected / "summary.txt");
  ASSERT_FALSE(summary.empty()) << "no expected files in " << expected;
  EXPECT_EQ(run.out, summary);
  for (const char* name : {"summary.txt", "results.sarif", "results.json", "report.html"}) {
    SCOPED_TRACE(name);
    const std::string want =
        Replaced(ReadAll(expected / name), "@ROOT_URI@", "file://" + UriPathOf(root) + "/");
    EXPECT_TRUE(ReadAll(dir / "run" / "merged" / name) == want)
        << "run/merged/" << name << " differs from " << (expected / name);
  }
  fs::remove_all(dir);
}

// Catches an output made ahead of the write before it (while that write runs) that keeps the status
// it was made with: once the summary file or the JSON result cannot be written, every later output
// must say exit status 2, as when each was made after the one before it was written.
TEST(ToolMerge, AnOutputThatCannotBeWrittenMakesTheLaterOnesSayStatusTwo) {
  const fs::path dir = SampleFolder();
  ASSERT_EQ(Tool(dir, "--shard 1/1 --run-dir run .").status, 1);  // violations remain
  const struct {
    const char* args;   // one output cannot be written
    const char* later;  // an output written after it
  } cases[] = {
      {"--summary missing/s.txt --json out/r.json --sarif out/r.sarif", "json"},
      {"--summary missing/s.txt --json out/r.json --sarif out/r.sarif", "sarif"},
      {"--summary out/s.txt --json missing/r.json --sarif out/r.sarif", "sarif"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.args) + ", then " + c.later);
    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");
    const ToolRun run = Tool(dir, std::string("merge run --no-html ") + c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    const nlohmann::json later =
        nlohmann::json::parse(ReadAll(dir / "out" / (std::string("r.") + c.later)), nullptr, false);
    ASSERT_FALSE(later.is_discarded());
    const nlohmann::json status =
        std::string(c.later) == "json" ? later["exitCode"] : later["runs"][0]["invocations"][0]["exitCode"];
    EXPECT_EQ(status, 2);
  }
  fs::remove_all(dir);
}

// Catches a report of its own (written whole by the tool) that differs from what the library appends
// to a --report file for the same document: a missing clean part, a clean part the short form never
// appends (--clean --quiet), a missing final line feed, a report made for a document that was not read.
TEST(ToolReports, OwnReportHoldsWhatTheLibraryAppendsToAReportFile) {
  const char* const modes[] = {"",
                               "--quiet",
                               "--verbose",
                               "--clean",
                               "--clean --quiet",
                               "--clean --verbose",
                               "--clean --diff",
                               "--html page.html",
                               "--clean --quiet --html page.html"};
  for (const char* mode : modes) {
    for (const char* sample : kSamples) {
      SCOPED_TRACE(std::string(mode) + " " + sample);
      const fs::path own = SampleFolder();
      const fs::path shared = SampleFolder();
      const std::string common = std::string(mode) + " --creation-date 'December 22 2026' ";
      const ToolRun a = Tool(own, common + "--output-dir out " + sample);
      const ToolRun b = Tool(shared, common + "--report shared.txt " + sample);
      EXPECT_EQ(a.status, b.status) << a.err << b.err;
      const std::string report = ReadAll(own / "out" / (std::string(sample) + ".report.txt"));
      EXPECT_FALSE(report.empty());
      EXPECT_EQ(report, ReadAll(shared / "shared.txt"));
      fs::remove_all(own);
      fs::remove_all(shared);
    }
  }
  // A text fragment holding a NUL goes into the report up to it, as the library writes each fragment.
  {
    const fs::path own = SampleFolder();
    const fs::path shared = SampleFolder();
    for (const fs::path& d : {own, shared}) WriteAll(d / "a.fixture", std::string("first\0hidden\n", 13));
    const std::string modules =
        std::string("--module-path '") + ZAX_TOOL_FIXTURE_MODULES + "/good' --creation-date d ";
    EXPECT_EQ(Tool(own, modules + "--output-dir out a.fixture").status, 1);
    EXPECT_EQ(Tool(shared, modules + "--report shared.txt a.fixture").status, 1);
    const std::string report = ReadAll(own / "out" / "a.fixture.report.txt");
    EXPECT_NE(report.find(": first"), std::string::npos) << report;
    EXPECT_EQ(report.find("hidden"), std::string::npos) << report;
    EXPECT_EQ(report, ReadAll(shared / "shared.txt"));
    fs::remove_all(own);
    fs::remove_all(shared);
  }
  // A document that cannot be read gets an empty report, as the library appends nothing for it.
  const fs::path dir = SampleFolder();
  WriteAll(dir / "Broken.ZAXPART", "not a document\n");
  const ToolRun run = Tool(dir, "--output-dir out Broken.ZAXPART Plate.ZAXPART");
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_TRUE(fs::exists(dir / "out" / "Broken.ZAXPART.report.txt"));
  EXPECT_EQ(ReadAll(dir / "out" / "Broken.ZAXPART.report.txt"), "");
  EXPECT_NE(ReadAll(dir / "out" / "Plate.ZAXPART.report.txt"), "");
  fs::remove_all(dir);
}

namespace {

// Runs the tool in `dir` with `args` (a shell word list) and `env` ("NAME=value ..."), standard output
// and standard error into one file, as on a terminal that shows both. `out` is that file.
ToolRun ToolOnOneStream(const fs::path& dir, const std::string& env, const std::string& args) {
  ToolRun run;
  const std::string command = "cd '" + dir.string() + "' && env -u ZAX_MODULE_PATH -u NO_COLOR " + env +
                              " '" + ZAX_EXAMPLES_TOOL + "' " + args + " > both.out 2>&1";
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadAll(dir / "both.out");
  return run;
}

// The files of `folder` by name, with their contents.
std::map<std::string, std::string> FilesOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadAll(entry.path());
  }
  return files;
}

}  // namespace

// Catches a writer stage that prints a document's lines, notes or errors out of document order, or
// among another document's, or loses one: a run of many documents (one unreadable, one refused for the
// clean) writes the same bytes on one stream, the same reports and the same documents as the same run
// with the overlap off (a trace asked for, even of no trace there is, keeps every write on one thread).
TEST(ToolPipeline, ManyDocumentsPrintAndWriteTheSameBytesAsWithoutOverlap) {
  constexpr int kDocuments = 40;
  const auto fill = [] {
    const fs::path dir = SampleFolder();
    for (int i = 0; i < kDocuments; ++i) {
      const std::string sample = kSamples[i % std::size(kSamples)];
      char name[16];
      std::snprintf(name, sizeof name, "D%02d", i);
      if (i == 17) {
        WriteAll(dir / (std::string(name) + ".ZAXPART"), "not a document\n");
      } else {
        fs::copy_file(dir / sample, dir / (name + sample.substr(sample.find('.'))));
      }
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().filename().string().rfind("D05.", 0) == 0)  // D05 is refused for --clean
        fs::create_hard_link(entry.path(), dir / "linked-D05");
    }
    return dir;
  };
  for (const std::string options :
       {"--creation-date fixed", "--quiet --creation-date fixed", "--verbose --creation-date fixed",
        "--clean --creation-date fixed", "--clean --diff --creation-date fixed"}) {
    SCOPED_TRACE(options);
    const std::string args = options + " --output-dir out D*";
    const fs::path overlapped = fill();
    const fs::path serial = fill();
    const ToolRun run = ToolOnOneStream(overlapped, "", args);
    const ToolRun reference = ToolOnOneStream(serial, "ZAX_TRACE=no-such-trace", args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.status, reference.status);
    // The documents' folders differ in name only: a refusal names the document by its real path.
    EXPECT_EQ(Replaced(run.out, overlapped.string(), "DIR"), Replaced(reference.out, serial.string(), "DIR"));
    EXPECT_NE(run.out.find("cannot read 'D17.ZAXPART'"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[40/40] D39"), std::string::npos) << run.out;
    EXPECT_EQ(FilesOf(overlapped / "out"), FilesOf(serial / "out"));
    const std::map<std::string, std::string> documents = FilesOf(overlapped);
    std::map<std::string, std::string> expected = FilesOf(serial);
    EXPECT_EQ(documents.size(), expected.size());
    for (const auto& [name, text] : expected) {
      if (name != "both.out") {
        EXPECT_EQ(documents.at(name), text) << name;
      }
    }
    fs::remove_all(overlapped);
    fs::remove_all(serial);
  }
}

// Catches a writer stage that runs jobs out of order or two at once, on the caller's thread while it
// has its own (or on another without), lets more than its bound wait, or whose Drain returns before
// every job has run.
TEST(ToolPipelineUnits, OrderedStageRunsEveryJobInOrderOnOneThread) {
  constexpr int kJobs = 300;
  constexpr std::size_t kCapacity = 3;
  for (const bool threaded : {true, false}) {
    SCOPED_TRACE(threaded ? "threaded" : "on the caller's thread");
    std::vector<int> ran;
    std::atomic<int> running{0};
    std::atomic<int> handed{0};  // jobs whose Push has returned
    bool together = false;
    int mostWaiting = 0;
    std::set<std::thread::id> threads;
    {
      ZAXBatchOrderedStage stage(kCapacity, 2, std::chrono::milliseconds(5), threaded);
      EXPECT_EQ(stage.Threaded(), threaded);
      for (int i = 0; i < kJobs; ++i) {
        stage.Push([&, i] {
          if (running.fetch_add(1) != 0) together = true;
          threads.insert(std::this_thread::get_id());
          mostWaiting = std::max(mostWaiting, handed.load() - i - 1);
          if (i % 23 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
          ran.push_back(i);
          running.fetch_sub(1);
        });
        handed.fetch_add(1);
      }
      stage.Drain();
      EXPECT_EQ(ran.size(), static_cast<std::size_t>(kJobs)) << "Drain returned before the last job ran";
    }
    for (int i = 0; i < static_cast<int>(ran.size()); ++i) ASSERT_EQ(ran[static_cast<std::size_t>(i)], i);
    EXPECT_FALSE(together);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(*threads.begin() == std::this_thread::get_id(), !threaded);
    // At most `capacity` wait, and as many were taken for the batch that runs.
    EXPECT_LE(mostWaiting, static_cast<int>(2 * kCapacity) - 1);
    // With its own thread the caller went on while a slow job ran; without, it waited for each.
    if (threaded) {
      EXPECT_GT(mostWaiting, 0);
    } else {
      EXPECT_EQ(mostWaiting, 0);
    }
  }
}

// Catches a lone job (fewer than a batch waiting: the document before a slow one) left waiting until
// the stage is drained, instead of running once the latency is up.
TEST(ToolPipelineUnits, OrderedStageRunsALoneJobAfterItsLatency) {
  ZAXBatchOrderedStage stage(16, 8, std::chrono::milliseconds(10), true);
  std::atomic<bool> ran{false};
  stage.Push([&ran] { ran = true; });
  const auto start = std::chrono::steady_clock::now();
  while (!ran && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(ran) << "the job waited for a batch that never came";
  stage.Drain();
}

namespace {

ZAXBatchInputKind StatusKind(const std::string& path) {
  std::error_code error;
  const auto status = fs::status(path, error);
  if (error || !fs::exists(status)) return ZAXBatchInputKind::kMissing;
  return fs::is_directory(status) ? ZAXBatchInputKind::kFolder : ZAXBatchInputKind::kOther;
}

}  // namespace

// Catches a lookup of the command line's paths that answers a kind other than the one a status call
// gives: a link taken for what it is instead of what it names, a "." or ".." entry or a trailing slash
// matched by its text, a missing name taken from a stale entry, a folder reading that mixes two folders
// or drops a path named twice; alone, in runs long enough to be read from their folder, and mixed.
TEST(ToolInputs, EveryPathHasTheKindItsStatusGives) {
  const fs::path dir = zax_tool_test::FreshDir("zaxinputs");
  fs::create_directory(dir / "sub");
  fs::create_directory(dir / "other");
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "D" + std::to_string(i) + ".ZAXPART";
    WriteAll(dir / name, "x\n");
    WriteAll(dir / "other" / name, "x\n");
    names.push_back(name);
  }
  fs::create_symlink(dir / "D1.ZAXPART", dir / "to-file");
  fs::create_symlink(dir / "sub", dir / "to-folder");
  fs::create_symlink(dir / "gone", dir / "dangling");
  fs::create_symlink(dir / "other", dir / "linked-folder");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  const std::string d = dir.string() + "/";
  const std::vector<std::string> odd = {d + "sub",
                                        d + "sub/",
                                        d + "to-file",
                                        d + "to-folder",
                                        d + "dangling",
                                        d + "pipe",
                                        d + "missing",
                                        d + ".",
                                        d + "..",
                                        d + "D1.ZAXPART/",
                                        d + "D1.ZAXPART/x",
                                        d + "sub/../D2.ZAXPART",
                                        d + "linked-folder/D3.ZAXPART",
                                        d + "nowhere/D4.ZAXPART",
                                        "/",
                                        ".",
                                        "",
                                        d + "D5.ZAXPART"};
  struct Case {
    const char* name;
    std::vector<std::string> paths;
  };
  std::vector<Case> cases;
  cases.push_back({"each odd path alone", odd});
  std::vector<std::string> run;  // one folder's run with the odd names of that folder among its files
  for (const std::string& name : names) run.push_back(d + name);
  for (const char* extra : {"sub", "sub/", "to-file", "to-folder", "dangling", "pipe", "missing", ".", "..",
                            "D1.ZAXPART", "D19.ZAXPART", "other"})
    run.insert(run.begin() + 7, d + extra);
  cases.push_back({"a run in one folder", run});
  std::vector<std::string> mixed = run;  // runs of two folders, then the odd paths
  for (const std::string& name : names) mixed.push_back(d + "other/" + name);
  for (const std::string& name : names) mixed.push_back(d + "linked-folder/" + name);
  mixed.insert(mixed.end(), odd.begin(), odd.end());
  cases.push_back({"runs of several folders", mixed});
  std::vector<std::string> relative;  // a run of the current folder, named without a folder
  for (const std::string& name : names) relative.push_back(name);
  relative.push_back("sub");
  relative.push_back("absent");
  cases.push_back({"a run of the current folder", relative});
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<ZAXBatchInputKind> kinds = ZAXBatchInputKinds(c.paths);
    ASSERT_EQ(kinds.size(), c.paths.size());
    for (std::size_t i = 0; i < c.paths.size(); ++i) {
      EXPECT_EQ(static_cast<int>(kinds[i]), static_cast<int>(StatusKind(c.paths[i]))) << c.paths[i];
    }
  }
  // Removed between two calls: the second call tells it, nothing was kept.
  fs::remove(dir / "D3.ZAXPART");
  const std::vector<ZAXBatchInputKind> after = ZAXBatchInputKinds(run);
  for (std::size_t i = 0; i < run.size(); ++i) {
    EXPECT_EQ(static_cast<int>(after[i]), static_cast<int>(StatusKind(run[i]))) << run[i];
  }
  fs::current_path(before);
  fs::remove_all(dir);
}

// Catches a writer thread started when the overlap cannot pay (one processor) or must not happen (the
// library's trace or the tested-rule guard may print among another document's lines).
TEST(ToolPipelineUnits, OverlapOnlyWithTwoProcessorsAndNothingPrintedByTheLibrary) {
  struct Case {
    const char* trace;
    const char* testedRule;
    const char* utkOut;
    int cpus;
    bool allowed;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, 2, true},  {nullptr, nullptr, nullptr, 15, true},
      {nullptr, nullptr, nullptr, 1, false}, {"", nullptr, nullptr, 2, true},
      {"all", nullptr, nullptr, 2, false},   {nullptr, "OBM_1", nullptr, 2, true},
      {nullptr, "OBM_1", "out", 2, false},   {nullptr, nullptr, "out", 2, true},
      {"all", nullptr, nullptr, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cpus) + " processors");
    EXPECT_EQ(ZAXBatchOverlapAllowed(c.trace, c.testedRule, c.utkOut, c.cpus), c.allowed);
  }
  EXPECT_GE(ZAXBatchUsableCpus(), 1);
  EXPECT_LE(ZAXBatchUsableCpus(), static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}
