// Tests of sharded batch runs: the shard option and partition, the per-document records, and the tool
// run as N tasks with --run-dir, merged, resumed after kill -9, and as --jobs workers, each compared
// with the same run made by one process.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "ToolTestFiles.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ZAXBatchRecord.h"
#include "ZAXBatchShard.h"
#include "ZAXBatchWalk.h"

namespace fs = std::filesystem;
using zax_tool_test::kSamples;
using zax_tool_test::ReadAll;
using zax_tool_test::WriteAll;

namespace {

fs::path FreshDir() { return zax_tool_test::FreshDir("zaxshard"); }

// `copies` copies of each sample under dir/docs/<n>/ (so the list has 4 x copies documents).
void MakeArchive(const fs::path& dir, int copies) {
  for (int n = 0; n < copies; ++n) {
    const fs::path sub = dir / "docs" / std::to_string(n);
    fs::create_directories(sub);
    for (const char* sample : kSamples) {
      fs::copy_file(fs::path(ZAX_EXAMPLES_SOURCE_DIR) / "documents" / sample, sub / sample);
    }
  }
}

// The STEP documents of the sharded runs' archive, copied under dir/docs/step/: the STEP module's
// generated samples and the real STEP files (the split assembly keeps its folder, so that its external
// references resolve). Answers how many were copied; 0 without the STEP module. A missing folder of
// real files is said once on standard error: the run then has the samples only.
int AddStepDocuments(const fs::path& dir) {
#ifdef ZAX_STEP_SAMPLES_DIR
  const fs::path step = dir / "docs" / "step";
  fs::create_directories(step);
  for (const auto& entry : fs::directory_iterator(ZAX_STEP_SAMPLES_DIR)) {
    if (entry.path().extension() == ".stp") fs::copy_file(entry.path(), step / entry.path().filename());
  }
  std::error_code absent;
  if (fs::is_directory(ZAX_STEP_DATA_DIR, absent)) {
    for (const auto& entry : fs::directory_iterator(ZAX_STEP_DATA_DIR)) {
      if (entry.path().extension() == ".stp" || entry.is_directory())
        fs::copy(entry.path(), step / entry.path().filename(), fs::copy_options::recursive);
    }
  } else {
    static bool said = false;
    if (!said)
      std::fprintf(stderr, "note: %s is absent: no real STEP files in the archive\n", ZAX_STEP_DATA_DIR);
    said = true;
  }
  int copied = 0;
  for (const auto& entry : fs::recursive_directory_iterator(step))
    copied += entry.path().extension() == ".stp";
  return copied;
#else
  (void)dir;
  return 0;
#endif
}

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

ToolRun Tool(const fs::path& dir, const std::string& args) {
  ToolRun run;
  const std::string command =
      "cd '" + dir.string() + "' && '" + ZAX_EXAMPLES_TOOL + "' " + args + " > tool.out 2> tool.err";
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadAll(dir / "tool.out");
  run.err = ReadAll(dir / "tool.err");
  return run;
}

// Starts the tool with `args` in `dir` without waiting (output in first.out, first.err); the process
// is the tool itself (the shell execs it), so a signal to the answered pid reaches the tool. -1 when
// fork fails.
pid_t StartTool(const fs::path& dir, const std::string& args) {
  const std::string start =
      "cd '" + dir.string() + "' && exec '" + ZAX_EXAMPLES_TOOL + "' " + args + " > first.out 2> first.err";
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", start.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

std::string SummaryOf(const std::string& out) {
  const std::size_t at = out.find("==== Summary");
  return at == std::string::npos ? "" : out.substr(at);
}

// `text` with the run's folder replaced by "ROOT", for comparing two runs.
std::string WithRoot(std::string text, const fs::path& root) {
  const std::string from = root.string();
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), "ROOT");
  }
  return text;
}

// The results of a SARIF log with the run's folder replaced by "ROOT", for comparing two runs.
std::string SarifResults(const fs::path& file, const fs::path& root) {
  const nlohmann::json log = nlohmann::json::parse(ReadAll(file), nullptr, false);
  if (log.is_discarded()) return "not JSON";
  std::string text = log["runs"][0]["results"].dump(1) + log["runs"][0]["artifacts"].dump() +
                     log["runs"][0]["tool"].dump() + log["runs"][0]["invocations"].dump();
  const std::string from = root.string();
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), "ROOT");
  }
  return text;
}

// The documents that the progress lines of a task's standard error name as processed.
std::multiset<std::string> ProcessedNames(const std::string& err) {
  std::multiset<std::string> names;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    const std::size_t close = line.find("] "), colon = line.find(": ");
    if (line.rfind("[", 0) == 0 && close != std::string::npos && colon != std::string::npos)
      names.insert(line.substr(close + 2, colon - close - 2));
  }
  return names;
}

// The relative paths of the complete records in the task folders of the run folder `run`: the whole
// lines of each task's records file whose record is complete, one entry a line.
std::multiset<std::string> RecordedPaths(const fs::path& run) {
  std::multiset<std::string> paths;
  std::error_code e;
  for (fs::recursive_directory_iterator it(run, e), end; !e && it != end; it.increment(e)) {
    if (it->path().filename() != kZAXBatchRecordsFile) continue;
    const std::string text = ReadAll(it->path());
    for (const std::string_view line : ZAXBatchWholeLines(text)) {
      ZAXBatchRecord record;
      std::string error;
      if (ZAXBatchRecordFromJson(std::string(line), record, error) && record.complete)
        paths.insert(record.relativePath);
    }
  }
  return paths;
}

// Complete records in the task folders of the run folder `run`.
std::size_t RecordCount(const fs::path& run) { return RecordedPaths(run).size(); }

// Processes whose current folder is `dir` or below it (the tool's workers run there).
int ProcessesIn(const fs::path& dir) {
  int n = 0;
  std::error_code e;
  for (fs::directory_iterator it("/proc", e), end; !e && it != end; it.increment(e)) {
    std::error_code ignored;
    const fs::path cwd = fs::read_symlink(it->path() / "cwd", ignored);
    const std::string text = cwd.string(), root = dir.string();
    if (!ignored && text.compare(0, root.size(), root) == 0) ++n;
  }
  return n;
}

// Every file under `dir`: relative name -> content and permission bits, for comparing two runs'
// output folders byte for byte.
std::map<std::string, std::string> FilesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  std::error_code e;
  for (fs::recursive_directory_iterator it(dir, e), end; !e && it != end; it.increment(e)) {
    if (!it->is_regular_file()) continue;
    const auto mode = static_cast<unsigned>(fs::status(it->path()).permissions() & fs::perms::mask);
    files[fs::relative(it->path(), dir).string()] = std::to_string(mode) + ":" + ReadAll(it->path());
  }
  return files;
}

// The names of FilesIn.
std::set<std::string> NamesOf(const std::map<std::string, std::string>& files) {
  std::set<std::string> names;
  for (const auto& entry : files) names.insert(entry.first);
  return names;
}

// The one folder in `dir` (the default output folder's run folder), or `dir` itself when there is
// not exactly one.
fs::path OnlyFolderIn(const fs::path& dir) {
  std::vector<fs::path> found;
  std::error_code e;
  for (fs::directory_iterator it(dir, e), end; !e && it != end; it.increment(e)) found.push_back(it->path());
  return found.size() == 1 ? found.front() : dir;
}

const std::string kRun =
    "--clean --quiet --no-backup --creation-date 'December 22 2026' "
    "--doc-path 'https://docs.zax.example/checkrep/ErrorCodes.html' ";

}  // namespace

// Catches a --shard value or environment that is taken although wrong, or a right one misread.
TEST(BatchShard, ParsesValuesAndTheSchedulersEnvironment) {
  struct Case {
    const char* text;
    int countOption;
    std::map<std::string, std::string> env;
    bool ok;
    int index;
    int count;
  };
  const Case cases[] = {
      {"1/1", 0, {}, true, 1, 1},
      {"3/7", 0, {}, true, 3, 7},
      {"7/7", 7, {}, true, 7, 7},
      {"0/3", 0, {}, false, 0, 0},
      {"4/3", 0, {}, false, 0, 0},
      {"1/0", 0, {}, false, 0, 0},
      {"-1/3", 0, {}, false, 0, 0},
      {"1/3/5", 0, {}, false, 0, 0},
      {" 1/3", 0, {}, false, 0, 0},
      {"1/", 0, {}, false, 0, 0},
      {"", 0, {}, false, 0, 0},
      {"2/3", 4, {}, false, 0, 0},  // disagrees with --shard-count
      {"auto", 0, {}, false, 0, 0},
      {"auto",
       0,
       {{"SLURM_ARRAY_TASK_ID", "5"}, {"SLURM_ARRAY_TASK_MIN", "3"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
       true,
       3,
       4},
      {"auto",
       0,
       {{"SLURM_ARRAY_TASK_ID", "0"}, {"SLURM_ARRAY_TASK_MIN", "0"}, {"SLURM_ARRAY_TASK_COUNT", "1"}},
       true,
       1,
       1},
      {"auto",
       0,
       {{"SLURM_ARRAY_TASK_ID", "14"},
        {"SLURM_ARRAY_TASK_MIN", "10"},
        {"SLURM_ARRAY_TASK_COUNT", "3"},
        {"SLURM_ARRAY_TASK_STEP", "2"}},
       true,
       3,
       3},
      {"auto",
       0,
       {{"SLURM_ARRAY_TASK_ID", "7"}, {"SLURM_ARRAY_TASK_MIN", "3"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
       false,
       0,
       0},  // beyond MIN + COUNT - 1
      {"auto",
       0,
       {{"SLURM_ARRAY_TASK_ID", "2"}, {"SLURM_ARRAY_TASK_MIN", "3"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
       false,
       0,
       0},
      {"auto",
       0,
       {{"SLURM_ARRAY_TASK_ID", "x"}, {"SLURM_ARRAY_TASK_MIN", "0"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
       false,
       0,
       0},
      {"auto", 0, {{"SLURM_ARRAY_TASK_ID", "1"}}, false, 0, 0},
      {"auto", 5, {{"JOB_COMPLETION_INDEX", "0"}}, true, 1, 5},
      {"auto", 5, {{"JOB_COMPLETION_INDEX", "4"}}, true, 5, 5},
      {"auto", 5, {{"JOB_COMPLETION_INDEX", "5"}}, false, 0, 0},
      {"auto", 0, {{"JOB_COMPLETION_INDEX", "0"}}, false, 0, 0},  // no --shard-count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " count " + std::to_string(c.countOption) + " env " +
                 std::to_string(c.env.size()));
    const ZAXBatchEnvironment env = [&c](const char* name) -> const char* {
      const auto found = c.env.find(name);
      return found == c.env.end() ? nullptr : found->second.c_str();
    };
    ZAXBatchShard shard;
    std::string error;
    EXPECT_EQ(ZAXBatchParseShard(c.text, c.countOption, env, shard, error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(shard.index, c.index);
      EXPECT_EQ(shard.count, c.count);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

// Catches a partition that loses or repeats a document, that is unbalanced, or whose shards are not
// consecutive blocks in shard order (each task works through folders of its own), for list sizes below,
// at and above the shard count.
TEST(BatchShard, PartitionTakesEachDocumentOnceInBalancedBlocks) {
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{12}, std::size_t{1003}}) {
    for (int n = 1; n <= 9; ++n) {
      SCOPED_TRACE(testing::Message() << size << " documents, " << n << " shards");
      std::vector<std::size_t> sizes(static_cast<std::size_t>(n), 0);
      int previous = 1;
      for (std::size_t p = 0; p < size; ++p) {
        int owners = 0, owner = 0;
        for (int k = 1; k <= n; ++k) {
          if (ZAXBatchInShard(p, ZAXBatchShard{k, n}, size)) {
            ++owners;
            owner = k;
            ++sizes[static_cast<std::size_t>(k - 1)];
          }
        }
        ASSERT_EQ(owners, 1) << p;
        ASSERT_EQ(ZAXBatchShardOf(p, n, size), owner) << p;
        // The block's bounds, as a task's selection walks them, hold the position.
        ASSERT_LE(ZAXBatchShardStart(owner, n, size), p);
        ASSERT_LT(p, ZAXBatchShardStart(owner + 1, n, size));
        ASSERT_GE(owner, previous) << p << ": shards out of order";
        previous = owner;
      }
      const auto [low, high] = std::minmax_element(sizes.begin(), sizes.end());
      EXPECT_LE(*high - *low, 1u);
    }
  }
  // Large lists and many shards: the blocks' bounds stay exact (no overflow of position x count).
  const std::size_t huge = std::size_t{1} << 40;
  EXPECT_EQ(ZAXBatchShardOf(0, 4096, huge), 1);
  EXPECT_EQ(ZAXBatchShardOf(huge - 1, 4096, huge), 4096);
  EXPECT_EQ(ZAXBatchShardOf(huge / 2 - 1, 2, huge), 1);
  EXPECT_EQ(ZAXBatchShardOf(huge / 2, 2, huge), 2);
}

// Catches a walk that lists other documents, or other paths for them, than the standard library's
// recursive walk (links to files and to folders, other file types, names like ".x", a folder given
// with a trailing '/' or as "."), or that stops at a link whose target's status cannot be taken.
TEST(BatchShard, WalkFindsWhatTheRecursiveIteratorFinds) {
  const fs::path dir = FreshDir();
  fs::create_directories(dir / "t" / "a" / "deep" / "er");
  fs::create_directories(dir / "t" / ".hidden");
  fs::create_directories(dir / "t" / "empty");
  fs::create_directories(dir / "outside");
  for (const char* file : {"t/x.ZAXPART", "t/y.txt", "t/a/b.ZAXPART", "t/a/deep/er/c.ZAXPRODUCT",
                           "t/.hidden/d.ZAXPART", "t/..e.ZAXPART", "outside/o.ZAXPART"})
    WriteAll(dir / file, "x");
  fs::create_symlink(dir / "outside" / "o.ZAXPART", dir / "t" / "link.ZAXPART");
  fs::create_directory_symlink(dir / "outside", dir / "t" / "a" / "folderlink");
  ASSERT_EQ(::mkfifo((dir / "t" / "pipe.ZAXPART").c_str(), 0600), 0);
  for (int i = 0; i < 3000; ++i)
    WriteAll(dir / "t" / "empty" / ("many" + std::to_string(i) + ".ZAXPART"), "");
  const auto keep = [](const std::string& path) { return path.find(".ZAX") != std::string::npos; };
  const auto library = [&](const std::string& folder, std::error_code& error) {
    std::vector<std::string> found;
    fs::recursive_directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
      if (it->is_regular_file(error) && keep(it->path().string())) found.push_back(it->path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::string t = (dir / "t").string();
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  for (const std::string& folder : {t, t + "/", t + "//", std::string("t"), std::string("./t/"),
                                    std::string("t/a/deep"), std::string("missing")}) {
    SCOPED_TRACE(folder);
    std::error_code expected;
    const std::vector<std::string> want = library(folder, expected);
    std::vector<std::string> got;
    const std::error_code error = ZAXBatchWalkFolder(folder, keep, got);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(error, expected);
    if (!expected) {
      EXPECT_EQ(got, want);
    }
  }
  fs::current_path(before);
  // A dangling link and a loop of links are no files; the walk goes on past them.
  fs::create_symlink(dir / "gone", dir / "t" / "a" / "dangling.ZAXPART");
  for (const bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "a loop of links" : "a dangling link");
    if (loop) fs::create_symlink(dir / "t" / "a" / "loop.ZAXPART", dir / "t" / "a" / "loop.ZAXPART");
    std::error_code expected;
    const std::vector<std::string> want = library(t, expected);
    std::vector<std::string> got;
    EXPECT_EQ(ZAXBatchWalkFolder(t, keep, got), expected);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(got.size(), 3006u);  // the links to no file are not among them
  }
}

// Catches a record that loses a field on the way through JSON, or that invalid UTF-8 breaks.
TEST(BatchRecord, RoundTripKeepsEveryFieldAndSurvivesInvalidUtf8) {
  ZAXBatchRecord record;
  record.position = 12345678901LL;
  record.relativePath = "docs/a b/\xc3\xa9t\xc3\xa9.ZAXPART";
  record.hashBefore = ZAXBatchHashText("before");
  record.hashAfter = ZAXBatchHashText("after");
  record.complete = true;
  ZAXBatchDocumentResult& r = record.result;
  r.path = "./" + record.relativePath;
  r.reportFile = r.path + ".report.txt";
  r.saveError = "disk full";
  r.module = "sample";
  r.violations.push_back({"OBM_10", 1, true, true, "short", "long \"quoted\" <b>", "Pad.1", 12, 3, false});
  r.violations.push_back({"DOC_3", 2, false, false, "s", "m", "", 0, 0, true});
  r.remaining = 3;
  r.remainingByCode = {{"KNR_0", 2}, {"DOC_3", 1}};
  r.guardState = 2;
  r.checkHtml = {"<p>a</p>", "<p>b</p>"};
  r.cleanHtml = {"<p>c</p>"};
  ZAXBatchRecord back;
  std::string error;
  ASSERT_TRUE(ZAXBatchRecordFromJson(ZAXBatchRecordToJson(record), back, error)) << error;
  EXPECT_EQ(ZAXBatchRecordToJson(back), ZAXBatchRecordToJson(record));
  EXPECT_EQ(back.result.violations[1].documentLevel, true);
  EXPECT_EQ(back.result.remainingByCode, r.remainingByCode);

  record.result.violations[0].message = "bad \xff\xfe byte";
  const std::string text = ZAXBatchRecordToJson(record);  // must not throw
  ASSERT_TRUE(ZAXBatchRecordFromJson(text, back, error)) << error;
  EXPECT_EQ(back.result.violations[0].message, "bad \xef\xbf\xbd\xef\xbf\xbd byte");

  for (const std::string& bad : {std::string("{"), text.substr(0, text.size() / 2), std::string("[]"),
                                 std::string("{\"record\":1}"), std::string("{\"record\":2}")}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ZAXBatchRecordFromJson(bad, back, error));
  }
}

// Catches a streamed record whose bytes differ from the tree's dump that existing run folders hold:
// a key out of order, a number or flag written another way, an escape or a U+FFFD replacement missed.
TEST(BatchRecord, StreamedRecordIsTheTreesDump) {
  ZAXBatchRecord full;
  full.position = -12345678901LL;
  full.relativePath = "docs/\xc3\xa9t\xc3\xa9 \"q\"\\.ZAXPART";
  full.hashBefore = ZAXBatchHashText("before");
  full.complete = true;
  ZAXBatchDocumentResult& r = full.result;
  r.path = "./\x1b[31m\t" + full.relativePath;
  r.module = "step";
  r.error = "bad \xff byte";
  r.violations.push_back(
      {"OBM_10", 3, true, false, "\x01\x7f", "\xe2\x82", "Pad.\xc0\xaf", -1, 2147483648L, true});
  r.violations.push_back({"", 0, false, true, "", "", "", 0, 0, false});
  r.remaining = -7;
  r.remainingByCode = {{"KNR_0", 2}, {"\xfe", -1}};
  r.guardState = 1;
  r.checkHtml = {"", "<p>\r\n\b\f</p>"};
  const std::vector<ZAXBatchRecord> records = {ZAXBatchRecord{}, full};
  for (const ZAXBatchRecord& record : records) {
    SCOPED_TRACE(record.relativePath);
    EXPECT_EQ(
        ZAXBatchRecordToJson(record),
        ZAXBatchRecordValue(record).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  }
}

// Catches an atomic write that leaves its temporary file, or that reports success it did not have.
TEST(BatchRecord, AtomicWriteReplacesWholeOrFailsCleanly) {
  const fs::path dir = FreshDir();
  const std::string path = (dir / "r.json").string();
  std::string error;
  ASSERT_TRUE(ZAXBatchWriteFileAtomically(path, "first", error)) << error;
  ASSERT_TRUE(ZAXBatchWriteFileAtomically(path, "second", error)) << error;
  EXPECT_EQ(ReadAll(path), "second");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary left
  EXPECT_FALSE(ZAXBatchWriteFileAtomically((dir / "no" / "r.json").string(), "x", error));
  EXPECT_NE(error.find("no/r.json"), std::string::npos) << error;
  // A symbolic link stays a link to the replaced file; a FIFO (as /dev/null or /dev/stdout would be)
  // is written into, never replaced by a regular file.
  fs::create_symlink(path, dir / "link.json");
  ASSERT_TRUE(ZAXBatchWriteFileAtomically((dir / "link.json").string(), "third", error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
  EXPECT_EQ(ReadAll(path), "third");
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = ReadAll(fifo); });
  EXPECT_TRUE(ZAXBatchWriteFileAtomically(fifo, "through the pipe", error)) << error;
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));
  std::string hash;
  ASSERT_TRUE(ZAXBatchHashFile(path, hash, error));
  EXPECT_EQ(hash, ZAXBatchHashText("third"));
  EXPECT_FALSE(ZAXBatchHashFile((dir / "none").string(), hash, error));
}

// Catches a merge of N tasks whose summary, SARIF, JSON totals or exit status differ from one process.
// With the STEP module, its samples and the real STEP files are in the archive too: every task loads
// both modules and the comparison covers the STEP findings.
TEST(BatchShardTool, MergeOfOneThreeAndSevenShardsEqualsOneProcess) {
  const fs::path single = FreshDir();
  MakeArchive(single, 3);  // 12 sample documents
  const int step = AddStepDocuments(single);
  const ToolRun one = Tool(single, kRun + "--sarif one.sarif --json one.json docs");
  ASSERT_EQ(one.status, 1) << one.err;
  if (step > 0) {
    const std::string total = "total: " + std::to_string(12 + step) + " documents";
    EXPECT_NE(one.out.find(total), std::string::npos) << one.out;
    EXPECT_NE(ReadAll(single / "one.sarif").find("docs/step/"), std::string::npos) << "no STEP finding";
  }
  for (int n : {1, 3, 7}) {
    SCOPED_TRACE(n);
    const fs::path dir = FreshDir();
    MakeArchive(dir, 3);
    EXPECT_EQ(AddStepDocuments(dir), step);
    for (int k = 1; k <= n; ++k) {
      const ToolRun task = Tool(dir, kRun + "--sarif task.sarif --shard " + std::to_string(k) + "/" +
                                         std::to_string(n) + " --run-dir run docs");
      EXPECT_LE(task.status, 1) << task.err;
    }
    const ToolRun merged = Tool(dir, "merge run");
    EXPECT_EQ(merged.status, one.status) << merged.err;
    EXPECT_EQ(merged.out, SummaryOf(one.out));
    EXPECT_EQ(ReadAll(dir / "run" / "merged" / "summary.txt"), SummaryOf(one.out));
    EXPECT_EQ(SarifResults(dir / "run" / "merged" / "results.sarif", dir),
              SarifResults(single / "one.sarif", single));
    EXPECT_EQ(WithRoot(ReadAll(dir / "run" / "merged" / "results.json"), dir),
              WithRoot(ReadAll(single / "one.json"), single));
    EXPECT_TRUE(fs::exists(dir / "run" / ("task-1-of-" + std::to_string(n)) / "task.sarif"));
  }
}

// Catches a merge that calls a run whole although a task never finished, or mixes two runs.
TEST(BatchShardTool, MergeOfAnUnfinishedRunIsAnError) {
  const fs::path dir = FreshDir();
  MakeArchive(dir, 2);
  for (int k : {1, 3})
    EXPECT_LE(Tool(dir, kRun + "--shard " + std::to_string(k) + "/3 --run-dir run docs").status, 1);
  ToolRun merged = Tool(dir, "merge run");
  EXPECT_EQ(merged.status, 2);
  EXPECT_NE(merged.err.find("3 of 8 documents have no record (unfinished: task-2-of-3)"), std::string::npos)
      << merged.err;
  EXPECT_LE(Tool(dir, kRun + "--shard 1/2 --run-dir run docs").status, 1);
  merged = Tool(dir, "merge run");
  EXPECT_EQ(merged.status, 2);
  EXPECT_NE(merged.err.find("mixes runs of 2 and 3 tasks"), std::string::npos) << merged.err;
  EXPECT_EQ(Tool(dir, "merge nowhere").status, 2);
}

// Catches a merge that writes an output over one of the run's documents, named as the run named it
// or through another hard link (file identity, not name), or that no longer writes a new output.
TEST(BatchShardTool, MergeNeverWritesAnOutputOverADocument) {
  const fs::path dir = FreshDir();
  MakeArchive(dir, 1);
  ASSERT_LE(Tool(dir, kRun + "--shard 1/1 --run-dir run docs").status, 1);
  fs::create_hard_link(dir / "docs" / "0" / "Plate.ZAXPART", dir / "plate-link");
  const std::string bracket = ReadAll(dir / "docs" / "0" / "Bracket.ZAXPART");
  const std::string plate = ReadAll(dir / "plate-link");
  struct Case {
    const char* options;
    const char* refused;  // the output named in the message
  };
  const Case cases[] = {
      {"--summary docs/0/Bracket.ZAXPART", "docs/0/Bracket.ZAXPART"},
      {"--no-json --no-html --sarif plate-link", "plate-link"},
      {"--json docs/0/Bracket.ZAXPART --no-sarif --no-html", "docs/0/Bracket.ZAXPART"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const ToolRun merged = Tool(dir, std::string("merge run ") + c.options);
    EXPECT_EQ(merged.status, 2);
    EXPECT_NE(merged.err.find(std::string("will not write '") + (dir / c.refused).string() +
                              "': it is one of the run's documents"),
              std::string::npos)
        << merged.err;
    EXPECT_EQ(ReadAll(dir / "docs" / "0" / "Bracket.ZAXPART"), bracket);
    EXPECT_EQ(ReadAll(dir / "plate-link"), plate);
  }
  const ToolRun fresh = Tool(dir, "merge run --summary new-summary.txt");
  EXPECT_LE(fresh.status, 1) << fresh.err;
  EXPECT_EQ(ReadAll(dir / "new-summary.txt"), fresh.out);
}

// Catches a resume after kill -9 that loses a document, does one twice, or leaves a torn document.
TEST(BatchShardTool, ResumeAfterKillDoesEveryDocumentOnce) {
  const fs::path single = FreshDir();
  MakeArchive(single, 60);  // 240 documents
  const ToolRun one = Tool(single, kRun + "docs");
  const fs::path dir = FreshDir();
  MakeArchive(dir, 60);
  const pid_t pid = StartTool(dir, kRun + "--shard 1/1 --run-dir run docs");
  ASSERT_GE(pid, 0);
  for (int i = 0; i < 2000 && RecordCount(dir / "run") < 40; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  kill(pid, SIGKILL);
  int raw = 0;
  waitpid(pid, &raw, 0);
  ASSERT_TRUE(WIFSIGNALED(raw)) << "the task ended before it was killed";
  EXPECT_FALSE(fs::exists(dir / "run" / "task-1-of-1" / "task.json"));

  const ToolRun second = Tool(dir, kRun + "--shard 1/1 --run-dir run --resume docs");
  EXPECT_EQ(second.status, one.status) << second.err;
  // Each document is processed by one attempt only (progress lines name the documents processed).
  const std::multiset<std::string> before = ProcessedNames(ReadAll(dir / "first.err"));
  const std::multiset<std::string> after = ProcessedNames(second.err);
  EXPECT_GE(before.size(), 30u);
  for (const std::string& name : after) EXPECT_EQ(before.count(name), 0u) << name << " was done twice";
  EXPECT_LE(before.size() + after.size(), 240u);
  EXPECT_GE(before.size() + after.size(), 239u);  // at most one record written but its line not printed
  const std::multiset<std::string> recorded = RecordedPaths(dir / "run");
  EXPECT_EQ(recorded.size(), 240u);  // one complete record a document, none twice
  EXPECT_EQ(std::set<std::string>(recorded.begin(), recorded.end()).size(), 240u);
  const ToolRun merged = Tool(dir, "merge run");
  EXPECT_EQ(merged.status, one.status) << merged.err;
  EXPECT_EQ(merged.out, SummaryOf(one.out));
  // Every cleaned document is whole: a check of all of them reads every one and finds what remains.
  const ToolRun check = Tool(dir, "--quiet docs");
  EXPECT_EQ(check.status, 1) << check.err;
  EXPECT_NE(check.out.find("total: 240 documents, 120 found, 0 fixable, 0 corrected, 120 remaining"),
            std::string::npos);
  // A third attempt does nothing; a changed document is done again.
  std::ofstream(dir / "docs" / "0" / "Plate.ZAXPART", std::ios::app) << "\n";
  const ToolRun third = Tool(dir, kRun + "--shard 1/1 --run-dir run --resume docs");
  EXPECT_EQ(third.err, "[3/240] docs/0/Plate.ZAXPART: 0 found, 0 fixable, 0 corrected, 0 remaining\n");
}

// Catches a records file whose last line, cut as a power loss leaves it, is taken as a record, loses
// its document, or makes --resume do a document twice: cut in a check, the document is done again;
// cut after a save, the record written before the save completes it and nothing is done again.
TEST(BatchShardTool, CutLastRecordLineIsSkippedAndResumeFinishes) {
  struct Case {
    const char* name;
    std::string options;
    bool doneAgain;  // the resumed task processes the cut record's document (as one process did last)
  };
  const Case cases[] = {
      {"check", "--quiet --creation-date 'December 22 2026' ", true},
      {"clean", kRun, false},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path single = FreshDir();
    MakeArchive(single, 5);  // 20 documents; the last in the list is docs/4/Untitled.ZAXPART
    const ToolRun one = Tool(single, c.options + "docs");
    const fs::path dir = FreshDir();
    MakeArchive(dir, 5);
    ASSERT_LE(Tool(dir, c.options + "--shard 1/1 --run-dir run docs").status, 1);
    // The power loss: task.json is written after the records' sync, so neither is there; the last
    // line is cut in its middle.
    const fs::path task = dir / "run" / "task-1-of-1";
    fs::remove(task / "task.json");
    const std::string text = ReadAll(task / kZAXBatchRecordsFile);
    const std::size_t lastLine = text.rfind('\n', text.size() - 2) + 1;
    WriteAll(task / kZAXBatchRecordsFile, text.substr(0, lastLine + (text.size() - lastLine) / 2));
    EXPECT_EQ(RecordCount(dir / "run"), 19u);
    ToolRun merged = Tool(dir, "merge run");
    EXPECT_EQ(merged.status, 2);
    EXPECT_NE(merged.err.find("no task of 'run' has finished"), std::string::npos) << merged.err;

    const ToolRun resumed = Tool(dir, c.options + "--shard 1/1 --run-dir run --resume docs");
    EXPECT_EQ(resumed.status, one.status) << resumed.err;
    const std::size_t lastProgress = one.err.rfind("[20/20] ");
    ASSERT_NE(lastProgress, std::string::npos) << one.err;
    EXPECT_EQ(resumed.err, c.doneAgain ? one.err.substr(lastProgress) : "");
    const std::multiset<std::string> recorded = RecordedPaths(dir / "run");
    EXPECT_EQ(recorded.size(), 20u);
    EXPECT_EQ(recorded.count("docs/4/Untitled.ZAXPART"), 1u);
    merged = Tool(dir, "merge run");
    EXPECT_EQ(merged.status, one.status) << merged.err;
    EXPECT_EQ(merged.out, SummaryOf(one.out));
    EXPECT_EQ(ReadAll(dir / "docs" / "4" / "Untitled.ZAXPART"),
              ReadAll(single / "docs" / "4" / "Untitled.ZAXPART"));
  }
}

// Catches a merge or --resume that no longer reads a run folder written by the earlier layout (one
// record file a document, records/<XXH3-64 of the relative path>.json): the merge must give the
// run's result, and a resume must do exactly the documents without a record file, appending their
// records without a second record of any document.
TEST(BatchShardTool, MergeAndResumeReadTheEarlierOneFileARecordLayout) {
  const std::string check = "--quiet --creation-date 'December 22 2026' ";
  const fs::path single = FreshDir();
  MakeArchive(single, 3);  // 12 documents
  const ToolRun one = Tool(single, check + "docs");
  const fs::path dir = FreshDir();
  MakeArchive(dir, 3);
  for (int k = 1; k <= 2; ++k)
    ASSERT_LE(Tool(dir, check + "--shard " + std::to_string(k) + "/2 --run-dir run docs").status, 1);
  for (int k = 1; k <= 2; ++k) {  // rewritten as the earlier layout
    const fs::path task = dir / "run" / ("task-" + std::to_string(k) + "-of-2");
    fs::create_directories(task / "records");
    const std::string text = ReadAll(task / kZAXBatchRecordsFile);
    for (const std::string_view line : ZAXBatchWholeLines(text)) {
      ZAXBatchRecord record;
      std::string error;
      ASSERT_TRUE(ZAXBatchRecordFromJson(std::string(line), record, error)) << error;
      WriteAll(task / "records" / (ZAXBatchHashText(record.relativePath) + ".json"),
               std::string(line) + "\n");
    }
    fs::remove(task / kZAXBatchRecordsFile);
  }
  ToolRun merged = Tool(dir, "merge run");
  EXPECT_EQ(merged.status, one.status) << merged.err;
  EXPECT_EQ(merged.out, SummaryOf(one.out));

  // Task 2's records of docs/1/Untitled.ZAXPART and docs/2/Gearbox.ZAXPRODUCT are lost.
  const fs::path records = dir / "run" / "task-2-of-2" / "records";
  for (const char* lost : {"docs/1/Untitled.ZAXPART", "docs/2/Gearbox.ZAXPRODUCT"})
    ASSERT_TRUE(fs::remove(records / (ZAXBatchHashText(lost) + ".json"))) << lost;
  EXPECT_EQ(Tool(dir, "merge run").status, 2);
  EXPECT_EQ(Tool(dir, check + "--shard 1/2 --run-dir run --resume docs").err, "");
  const ToolRun resumed = Tool(dir, check + "--shard 2/2 --run-dir run --resume docs");
  EXPECT_EQ(ProcessedNames(resumed.err),
            (std::multiset<std::string>{"docs/1/Untitled.ZAXPART", "docs/2/Gearbox.ZAXPRODUCT"}))
      << resumed.err;
  EXPECT_EQ(RecordedPaths(dir / "run"),
            (std::multiset<std::string>{"docs/1/Untitled.ZAXPART", "docs/2/Gearbox.ZAXPRODUCT"}));
  merged = Tool(dir, "merge run");
  EXPECT_EQ(merged.status, one.status) << merged.err;
  EXPECT_EQ(merged.out, SummaryOf(one.out));
}

// Catches a --resume that goes on over records made for another list (a document added before the
// others moves every position) or dealt otherwise to the tasks (a record of task 2's part in task 1's
// folder, as an earlier round-robin version left them): documents would be done twice or never. Such a
// resume is refused before any document is read; with the run's own list it goes on.
TEST(BatchShardTool, ResumeRefusesRecordsOfAnotherListOrPartition) {
  const std::string check = "--quiet --creation-date 'December 22 2026' ";
  const fs::path dir = FreshDir();
  MakeArchive(dir, 3);  // 12 documents: task 1 of 2 takes docs/0/* and docs/1/B*, docs/1/G*
  for (int k = 1; k <= 2; ++k)
    ASSERT_LE(Tool(dir, check + "--shard " + std::to_string(k) + "/2 --run-dir run docs").status, 1);
  const fs::path task1 = dir / "run" / "task-1-of-2" / kZAXBatchRecordsFile;
  const fs::path task2 = dir / "run" / "task-2-of-2" / kZAXBatchRecordsFile;
  const std::string records1 = ReadAll(task1);
  const auto refused = [&](const char* what) {
    SCOPED_TRACE(what);
    const std::string before = ReadAll(task1);
    const ToolRun resumed = Tool(dir, check + "--shard 1/2 --run-dir run --resume docs");
    EXPECT_EQ(resumed.status, 2);
    EXPECT_NE(resumed.err.find("cannot resume: the records in"), std::string::npos) << resumed.err;
    EXPECT_TRUE(ProcessedNames(resumed.err).empty()) << resumed.err;
    EXPECT_EQ(ReadAll(task1), before) << "a refused resume wrote records";
  };
  {
    fs::copy_file(dir / "docs" / "0" / "Plate.ZAXPART", dir / "docs" / "0" / "Aa.ZAXPART");
    refused("list");
    fs::remove(dir / "docs" / "0" / "Aa.ZAXPART");
  }
  {
    const std::string text2 = ReadAll(task2);
    WriteAll(task1, records1 + text2.substr(0, text2.find('\n') + 1));  // docs/1/Plate, position 6
    refused("partition");
    WriteAll(task1, records1);
  }
  const ToolRun resumed = Tool(dir, check + "--shard 1/2 --run-dir run --resume docs");
  EXPECT_LE(resumed.status, 1) << resumed.err;
  EXPECT_EQ(resumed.err, "");  // nothing left to do
}

// Catches tasks that walk the archive again instead of reading the run's document list (a document
// added after the list would be done, and a resume refused), a list used with other paths, a list file
// written over an existing file, a cut list taken as whole, and processes that make the list at once
// failing or disagreeing.
TEST(BatchShardTool, TasksShareOneDocumentListThatNeverReplacesAFile) {
  const std::string check = "--quiet --creation-date 'December 22 2026' ";
  const fs::path dir = FreshDir();
  MakeArchive(dir, 3);
  const ToolRun listed = Tool(dir, "--document-list run.list --list-only docs");
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, "12 documents in 'run.list'\n");
  EXPECT_FALSE(fs::exists(dir / "run")) << "--list-only made a run folder";
  fs::copy_file(dir / "docs" / "0" / "Plate.ZAXPART", dir / "docs" / "0" / "Aa.ZAXPART");
  for (int k = 1; k <= 2; ++k) {
    const ToolRun task =
        Tool(dir, check + "--shard " + std::to_string(k) + "/2 --run-dir run --document-list run.list docs");
    ASSERT_LE(task.status, 1) << task.err;
  }
  const std::multiset<std::string> recorded = RecordedPaths(dir / "run");
  EXPECT_EQ(recorded.size(), 12u);
  EXPECT_EQ(recorded.count("docs/0/Aa.ZAXPART"), 0u);
  const ToolRun resumed =
      Tool(dir, check + "--shard 1/2 --run-dir run --resume --document-list run.list docs");
  EXPECT_LE(resumed.status, 1) << resumed.err;
  EXPECT_EQ(resumed.err, "");  // the run's list: nothing left to do, the new document is not the run's
  const std::string plate = ReadAll(dir / "docs" / "1" / "Plate.ZAXPART");
  const std::string list = ReadAll(dir / "run.list");
  WriteAll(dir / "cut.list", list.substr(0, list.size() - 1));
  const struct {
    std::string args, message;
  } refused[] = {
      {"--document-list run.list --list-only docs/0", "was made from other paths"},
      {"--document-list docs/1/Plate.ZAXPART --list-only docs", "is not a document list"},
      {"--document-list cut.list --list-only docs", "cut short"},
      {"--list-only docs", "--list-only needs --document-list"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.args);
    const ToolRun run = Tool(dir, c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadAll(dir / "docs" / "1" / "Plate.ZAXPART"), plate);
  EXPECT_EQ(ReadAll(dir / "run.list"), list);
  // Four processes making one new list at once: each ends with the same list, one file, no temporary.
  const std::string tool = ZAX_EXAMPLES_TOOL;
  const std::string four = "cd '" + dir.string() + "' && for i in 1 2 3 4; do '" + tool +
                           "' --document-list new.list --list-only docs > at$i.out 2>&1 & done; wait";
  ASSERT_EQ(std::system(four.c_str()), 0);
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(ReadAll(dir / ("at" + std::to_string(i) + ".out")), "13 documents in 'new.list'\n");
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".zaxlist-"), std::string::npos) << entry.path();
}

// Catches --jobs results that differ from one process, or a worker's usage error that is swallowed.
TEST(BatchShardTool, JobsGiveTheResultOfOneProcess) {
  const fs::path single = FreshDir();
  MakeArchive(single, 5);
  const ToolRun one = Tool(single, kRun + "--sarif out.sarif --html out.html --json out.json docs");
  for (int jobs : {1, 3, 64}) {
    SCOPED_TRACE(jobs);
    const fs::path dir = FreshDir();
    MakeArchive(dir, 5);
    const ToolRun run = Tool(dir, kRun + "--jobs " + std::to_string(jobs) +
                                      " --sarif out.sarif --html out.html --json out.json docs");
    EXPECT_EQ(run.status, one.status) << run.err;
    EXPECT_EQ(run.out, SummaryOf(one.out));
    EXPECT_EQ(SarifResults(dir / "out.sarif", dir), SarifResults(single / "out.sarif", single));
    EXPECT_EQ(WithRoot(ReadAll(dir / "out.html"), dir), WithRoot(ReadAll(single / "out.html"), single));
    EXPECT_EQ(WithRoot(ReadAll(dir / "out.json"), dir), WithRoot(ReadAll(single / "out.json"), single));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadAll(dir / "docs" / "1" / "Untitled.ZAXPART"),
              ReadAll(single / "docs" / "1" / "Untitled.ZAXPART"));
  }
  const fs::path dir = FreshDir();
  MakeArchive(dir, 1);
  std::ofstream(dir / "docs" / "0" / "Bad.ZAXPART") << "ZAXSAMPLE 1\nobject A Pad\n";
  const ToolRun bad = Tool(dir, kRun + "--jobs 2 docs");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("cannot read 'docs/0/Bad.ZAXPART'"), std::string::npos) << bad.err;
}

// Catches a --jobs run without --run-dir that leaves its private run folder, or part of it, in TMPDIR.
TEST(BatchShardTool, JobsRemoveTheirPrivateRunFolder) {
  const fs::path dir = FreshDir();
  MakeArchive(dir, 30);
  fs::create_directories(dir / "tmp");
  const std::string command = "cd '" + dir.string() + "' && TMPDIR='" + (dir / "tmp").string() + "' '" +
                              ZAX_EXAMPLES_TOOL + "' " + kRun +
                              "--jobs 4 --sarif out.sarif docs > tool.out 2> tool.err";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw)) << raw;
  EXPECT_EQ(WEXITSTATUS(raw), 1) << ReadAll(dir / "tool.err");
  EXPECT_NE(ReadAll(dir / "tool.out").find("total: 120 documents"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

// Catches a --jobs run whose workers outlive a SIGINT or SIGTERM to the parent, a stopped run that
// merges or exits 0, a stop that tears a document, or a resume that loses one or does one twice.
TEST(BatchShardTool, SignalToJobsStopsWorkersAndResumeFinishes) {
  constexpr int kCopies = 300;  // 1,200 documents
  const fs::path single = FreshDir();
  MakeArchive(single, kCopies);
  const ToolRun one = Tool(single, kRun + "docs");
  const ToolRun oneCheck = Tool(single, "--quiet docs");
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const fs::path dir = FreshDir();
    MakeArchive(dir, kCopies);
    const pid_t pid = StartTool(dir, kRun + "--jobs 3 --run-dir run docs");
    ASSERT_GE(pid, 0);
    for (int i = 0; i < 5000 && RecordCount(dir / "run") < 60; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(pid, signal);
    int raw = 0;
    waitpid(pid, &raw, 0);
    ASSERT_TRUE(WIFSIGNALED(raw)) << "status " << raw << ": " << ReadAll(dir / "first.err");
    EXPECT_EQ(WTERMSIG(raw), signal);
    EXPECT_EQ(ProcessesIn(dir), 0) << "a worker outlived its parent";
    const std::size_t done = RecordCount(dir / "run");
    EXPECT_LT(done, 4u * kCopies) << "the run ended before the signal";
    EXPECT_NE(ReadAll(dir / "first.err").find("zaxbatchclean: stopped by SIG"), std::string::npos);
    EXPECT_EQ(ReadAll(dir / "first.out"), "");  // no merged summary of a stopped run
    EXPECT_FALSE(fs::exists(dir / "run" / "merged"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(RecordCount(dir / "run"), done) << "records written after the parent ended";

    const ToolRun resumed = Tool(dir, kRun + "--jobs 3 --run-dir run --resume docs");
    EXPECT_EQ(resumed.status, one.status) << resumed.err;
    EXPECT_EQ(resumed.out, SummaryOf(one.out));
    EXPECT_EQ(RecordCount(dir / "run"), 4u * kCopies);
    // The task logs hold both attempts' progress lines: each document was processed once.
    std::multiset<std::string> processed;
    for (int k = 1; k <= 3; ++k) {
      const std::multiset<std::string> names =
          ProcessedNames(ReadAll(dir / "run" / ("task-" + std::to_string(k) + "-of-3") / "log.err"));
      processed.insert(names.begin(), names.end());
    }
    EXPECT_EQ(processed.size(), 4u * kCopies);
    EXPECT_EQ(std::set<std::string>(processed.begin(), processed.end()).size(), processed.size());
    // Every document is whole: a check reads them all and finds what one process's clean left.
    const ToolRun check = Tool(dir, "--quiet docs");
    EXPECT_EQ(check.status, oneCheck.status) << check.err;
    EXPECT_EQ(SummaryOf(check.out), SummaryOf(oneCheck.out));
  }
}

// Catches a --jobs run without --run-dir that loses, renames, misnumbers (documents of one name in
// several folders) or alters a report file of the plain run, or keeps an old run's report.
TEST(BatchShardTool, JobsLeaveThePlainRunsReportFiles) {
  struct Case {
    const char* name;
    const char* args;    // where the reports go
    const char* config;  // zaxbatchclean.toml, or null
    const char* folder;  // the output folder; null for the default one's run folder
  };
  const Case cases[] = {
      {"output-dir holding an old run's report", "--output-dir out ", nullptr, "out"},
      {"default output folder", "", nullptr, nullptr},
      {"output-dir from the configuration file", "", "output-dir = \"cfg\"\n", "cfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> expected;
    for (const int jobs : {0, 1, 3}) {
      SCOPED_TRACE(jobs);
      const fs::path dir = FreshDir();
      MakeArchive(dir, 4);  // every name in four folders
      if (c.config != nullptr) WriteAll(dir / "zaxbatchclean.toml", c.config);
      fs::create_directories(dir / "out");
      WriteAll(dir / "out" / "Plate.ZAXPART.2.report.txt", "an old run's report\n");
      WriteAll(dir / "out" / "notes.txt", "the user's own file\n");
      const std::string parallel = jobs == 0 ? "" : "--jobs " + std::to_string(jobs) + " ";
      const ToolRun run = Tool(dir, kRun + parallel + c.args + "docs");
      EXPECT_EQ(run.status, 1) << run.err;
      const fs::path folder = c.folder != nullptr ? dir / c.folder : OnlyFolderIn(dir / "zaxbatchclean-out");
      const std::map<std::string, std::string> files = FilesIn(folder);
      if (jobs == 0) {
        expected = files;
        EXPECT_EQ(files.size(), 16u + (c.folder != nullptr && std::string(c.folder) == "out" ? 1u : 0u));
        EXPECT_EQ(files.count("Untitled.ZAXPART.4.report.txt"), 1u);
      } else {
        EXPECT_EQ(NamesOf(files), NamesOf(expected));
        for (const auto& [name, content] : expected)
          EXPECT_TRUE(files.count(name) == 1 && files.at(name) == content) << name;
      }
      EXPECT_EQ(ReadAll(dir / "out" / "notes.txt"), "the user's own file\n");
    }
  }
}

// Catches a --jobs run that refuses another output folder than a plain run does, or says it
// otherwise, or starts work it then cannot report.
TEST(BatchShardTool, JobsRefuseTheOutputFoldersAPlainRunRefuses) {
  struct Case {
    const char* name;
    const char* args;
  };
  const Case cases[] = {
      {"output folder that is a document", "--output-dir docs/0/Plate.ZAXPART docs"},
      {"report name taken by a folder", "--output-dir out docs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string expectedErr;
    for (const int jobs : {0, 2}) {
      SCOPED_TRACE(jobs);
      const fs::path dir = FreshDir();
      MakeArchive(dir, 2);
      fs::create_directories(dir / "out" / "Bracket.ZAXPART.2.report.txt");
      const std::string before = ReadAll(dir / "docs" / "0" / "Plate.ZAXPART");
      const ToolRun run = Tool(dir, kRun + (jobs == 0 ? "" : "--jobs 2 ") + c.args);
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.out, "");
      if (jobs == 0) expectedErr = run.err;
      EXPECT_NE(run.err, "");
      EXPECT_EQ(run.err, expectedErr);
      EXPECT_EQ(ReadAll(dir / "docs" / "0" / "Plate.ZAXPART"), before) << "a document was cleaned";
    }
  }
}

// Catches a --jobs run killed (kill -9) while it places the reports that leaves a partial report, or
// anything but the old run's file or the whole new report, under a report's final name.
TEST(BatchShardTool, KilledJobsLeaveNoPartialReport) {
  if (!ZAX_FAULT_STEPS) GTEST_SKIP() << "built without ZAX_FAULT_STEPS: the tool cannot be killed part-way";
  const fs::path single = FreshDir();
  MakeArchive(single, 60);  // 240 reports
  ASSERT_EQ(Tool(single, kRun + "--output-dir out docs").status, 1);
  const std::map<std::string, std::string> plain = FilesIn(single / "out");
  const fs::path dir = FreshDir();
  MakeArchive(dir, 60);
  fs::create_directories(dir / "out");
  fs::create_directories(dir / "tmp");
  WriteAll(dir / "out" / "Plate.ZAXPART.7.report.txt", "an old run's report\n");
  const std::string command = "cd '" + dir.string() +
                              "' && ZAXBATCHCLEAN_FAULT_STEP=jobs-report-placed TMPDIR='" +
                              (dir / "tmp").string() + "' '" + ZAX_EXAMPLES_TOOL + "' " + kRun +
                              "--jobs 3 --output-dir out docs > tool.out 2> tool.err";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  ASSERT_EQ(WEXITSTATUS(raw), 128 + SIGKILL) << "not killed part-way: " << ReadAll(dir / "tool.err");
  std::size_t whole = 0;
  for (const auto& [name, content] : FilesIn(dir / "out")) {
    if (name.size() < 11 || name.compare(name.size() - 11, 11, ".report.txt") != 0) continue;
    SCOPED_TRACE(name);
    if (name == "Plate.ZAXPART.7.report.txt" &&
        content.substr(content.find(':') + 1) == "an old run's report\n")
      continue;
    ASSERT_EQ(plain.count(name), 1u);
    EXPECT_EQ(content, plain.at(name));
    ++whole;
  }
  EXPECT_GE(whole, 1u);
  EXPECT_LT(whole, plain.size()) << "the kill came after the last report";
}

// Catches a --jobs run without --run-dir stopped by SIGTERM that loses the reports of the documents
// it did, or leaves one that is not the plain run's.
TEST(BatchShardTool, StoppedJobsKeepTheReportsOfTheDocumentsDone) {
  constexpr int kCopies = 300;  // 1,200 documents
  const fs::path single = FreshDir();
  MakeArchive(single, kCopies);
  ASSERT_EQ(Tool(single, kRun + "--output-dir out docs").status, 1);
  const std::map<std::string, std::string> plain = FilesIn(single / "out");
  const fs::path dir = FreshDir();
  MakeArchive(dir, kCopies);
  // The private run folder in dir/tmp, where the workers' records show that the run is under way.
  fs::create_directories(dir / "tmp");
  const char* tmp = std::getenv("TMPDIR");
  const std::string oldTmp = tmp != nullptr ? tmp : "";
  setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  const pid_t pid = StartTool(dir, kRun + "--jobs 3 --output-dir out docs");
  if (tmp != nullptr) {
    setenv("TMPDIR", oldTmp.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  ASSERT_GE(pid, 0);
  for (int i = 0; i < 5000 && RecordCount(dir / "tmp") < 60; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  kill(pid, SIGTERM);
  int raw = 0;
  waitpid(pid, &raw, 0);
  ASSERT_TRUE(WIFSIGNALED(raw)) << "not stopped part-way: " << ReadAll(dir / "first.err");
  const std::string err = ReadAll(dir / "first.err");
  const std::string said = "stopped by SIGTERM: ";
  const std::size_t at = err.find(said);
  ASSERT_NE(at, std::string::npos) << err;
  const std::size_t done = std::stoul(err.substr(at + said.size()));
  const std::map<std::string, std::string> files = FilesIn(dir / "out");
  EXPECT_EQ(files.size(), done);
  EXPECT_GE(files.size(), 60u);
  EXPECT_LT(files.size(), plain.size());
  for (const auto& [name, content] : files) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(plain.count(name) == 1 && plain.at(name) == content);
  }
}

// Catches a document list written in place on a full disk (a cut list left under its name, or its
// temporary file left behind) or a failure reported as success.
TEST(BatchShardTool, DocumentListOnAFullDiskFailsWithTheReasonAndLeavesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: no small tmpfs can be mounted, the full disk is not tested";
  const fs::path dir = FreshDir();
  MakeArchive(dir, 200);  // 800 documents: a list of about 20 KB
  fs::create_directories(dir / "full");
  if (mount("zaxfull", (dir / "full").c_str(), "tmpfs", 0, "size=4k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs (" << std::strerror(errno) << "): the full disk is not tested";
  const ToolRun run = Tool(dir, "--document-list full/run.list --list-only docs");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir / "full")) left.push_back(entry.path().string());
  (void)umount((dir / "full").c_str());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("document list 'full/run.list': No space left on device"), std::string::npos)
      << run.err;
  EXPECT_TRUE(left.empty()) << left.front();
}

// Catches a --jobs run whose output folder fills up that exits 0 or 1, says nothing or without the
// system's reason, or leaves a partial report (the folder is a small tmpfs, mounted when root).
TEST(BatchShardTool, JobsOnAFullOutputFolderFailWithTheReason) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: no small tmpfs can be mounted, the full disk is not tested";
  const fs::path single = FreshDir();
  MakeArchive(single, 10);
  ASSERT_EQ(Tool(single, kRun + "--output-dir out docs").status, 1);
  const std::map<std::string, std::string> whole = FilesIn(single / "out");
  for (const int jobs : {0, 3}) {
    SCOPED_TRACE(jobs);
    const fs::path dir = FreshDir();
    MakeArchive(dir, 10);
    fs::create_directories(dir / "out");
    if (mount("zaxfull", (dir / "out").c_str(), "tmpfs", 0, "size=16k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs (" << std::strerror(errno) << "): the full disk is not tested";
    const ToolRun run = Tool(dir, kRun + (jobs == 0 ? "" : "--jobs 3 ") + "--output-dir out docs");
    const std::map<std::string, std::string> files = FilesIn(dir / "out");
    (void)umount((dir / "out").c_str());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("report.txt': No space left on device"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("total: 40 documents"), std::string::npos) << run.out;
    EXPECT_LT(files.size(), whole.size());
    for (const auto& [name, content] : files) {
      SCOPED_TRACE(name);
      EXPECT_TRUE(whole.count(name) == 1 && whole.at(name) == content) << "a partial or stray file";
    }
  }
}

// Catches option combinations of sharded runs that are taken although they cannot work.
TEST(BatchShardTool, BadShardOptionsAreUsageErrors) {
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"--shard 0/3 docs",
       "zaxbatchclean: --shard '0/3': expected K/N with 1 <= K <= N <= 1000000, or auto\n"},
      {"--shard auto docs",
       "zaxbatchclean: --shard auto: neither SLURM_ARRAY_TASK_ID nor JOB_COMPLETION_INDEX is set\n"},
      {"--resume docs", "zaxbatchclean: --resume needs --run-dir\n"},
      {"--jobs 2 --shard 1/2 docs", "zaxbatchclean: --jobs and --shard exclude each other\n"},
      {"--jobs 2 --report all.txt docs",
       "zaxbatchclean: --report does not work with --jobs without --run-dir yet: the workers' report files "
       "would go with the private run folder (use --output-dir, or --run-dir DIR)\n"},
  };
  const fs::path dir = FreshDir();
  MakeArchive(dir, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun run = Tool(dir, c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.message);
  }
}
