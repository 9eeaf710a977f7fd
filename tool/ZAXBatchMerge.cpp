// The merge of a sharded batch run.
#include "ZAXBatchMerge.h"

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ZAXBatchJson.h"
#include "ZAXBatchOutputs.h"
#include "ZAXBatchRecord.h"
#include "ZAXBatchShard.h"
#include "ZAXBatchSummary.h"
#include "ZAXTextSafety.h"
#include "ZAXThreads.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "zaxbatchclean merge: %s\n", message.c_str());
  return 2;
}

struct TaskFolder {
  int index = 0;
  int count = 0;
  fs::path path;
  bool finished = false;  // task.json present
  json task;
  std::vector<std::string> recordFiles;  // an earlier version's records, one file each
  std::string recordLines;               // records.jsonl
};

// "task-K-of-N" into K and N; false for any other name.
bool ParseTaskName(const std::string& name, int& k, int& n) {
  char tail = 0;
  return std::sscanf(name.c_str(), "task-%d-of-%d%c", &k, &n, &tail) == 2 && k >= 1 && k <= n &&
         name == "task-" + std::to_string(k) + "-of-" + std::to_string(n);
}

bool ListTasks(const std::string& runDir, std::vector<TaskFolder>& tasks, std::string& error) {
  std::error_code failure;
  for (fs::directory_iterator it(runDir, failure), end; !failure && it != end; it.increment(failure)) {
    TaskFolder t;
    if (!it->is_directory(failure) || !ParseTaskName(it->path().filename().string(), t.index, t.count))
      continue;
    t.path = it->path();
    std::string text;
    if (ZAXBatchReadFile((t.path / "task.json").string(), text, error)) {
      t.task = json::parse(text, nullptr, false);
      t.finished = t.task.is_object() && t.task.contains("documents");
    }
    std::error_code inner;
    for (fs::directory_iterator r(t.path / "records", inner), rend; !inner && r != rend; r.increment(inner)) {
      const std::string name = r->path().filename().string();
      const bool complete = name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0 &&
                            name.find(".tmp.") == std::string::npos;
      if (complete) t.recordFiles.push_back(r->path().string());
    }
    tasks.push_back(std::move(t));
  }
  if (failure) {
    error = "cannot read run folder '" + runDir + "': " + failure.message();
    return false;
  }
  if (tasks.empty()) {
    error = "'" + runDir + "' holds no task folder (task-K-of-N)";
    return false;
  }
  std::sort(tasks.begin(), tasks.end(),
            [](const TaskFolder& a, const TaskFolder& b) { return a.index < b.index; });
  for (const TaskFolder& t : tasks) {
    if (t.count != tasks.front().count) {
      error = "'" + runDir + "' mixes runs of " + std::to_string(tasks.front().count) + " and " +
              std::to_string(t.count) + " tasks";
      return false;
    }
  }
  return true;
}

// Reads and parses the records of `tasks` on a few threads (the merge of a large run is bound by
// parsing) into `records`: of each task, the last record of each document (records.jsonl after an
// earlier version's record files), when it is complete. A record file that cannot be read or parsed
// is an error; a line of records.jsonl that is no record (cut by a power loss) is skipped, and its
// document then counts as one without a record.
bool LoadRecords(std::vector<TaskFolder>& tasks, std::vector<ZAXBatchRecord>& records, std::string& error) {
  struct Source {
    const std::string* file = nullptr;  // or
    std::string_view line;
    std::size_t task = 0;
  };
  // Each task's records file, read and cut into lines on a thread of its own.
  std::vector<std::vector<std::string_view>> lines(tasks.size());
  ZAXBatchForEachOnThreads(
      tasks.size(),
      [&](std::size_t t) {
        std::string ignored;
        (void)ZAXBatchReadFile((tasks[t].path / std::string(kZAXBatchRecordsFile)).string(),
                               tasks[t].recordLines, ignored);
        lines[t] = ZAXBatchWholeLines(tasks[t].recordLines);
      },
      1);
  std::vector<Source> sources;
  std::vector<std::size_t> first(tasks.size() + 1, 0);  // the sources of task t: [first[t], first[t + 1])
  for (std::size_t t = 0; t < tasks.size(); ++t) {
    first[t] = sources.size();
    for (const std::string& file : tasks[t].recordFiles) sources.push_back(Source{&file, {}, t});
    for (const std::string_view line : lines[t]) sources.push_back(Source{nullptr, line, t});
  }
  first[tasks.size()] = sources.size();
  std::vector<ZAXBatchRecord> parsed(sources.size());
  std::vector<std::string> errors(sources.size());
  std::vector<char> valid(sources.size(), 0);
  ZAXBatchForEachOnThreads(sources.size(), [&](std::size_t i) {
    const Source& source = sources[i];
    if (source.file == nullptr) {
      std::string ignored;
      valid[i] = ZAXBatchReadRecordDirect(source.line, parsed[i]) ||
                 ZAXBatchRecordFromJson(std::string(source.line), parsed[i], ignored);
      return;
    }
    std::string text;
    if (!ZAXBatchReadFile(*source.file, text, errors[i])) return;
    if (!ZAXBatchRecordFromJson(text, parsed[i], errors[i])) errors[i] = *source.file + ": " + errors[i];
    valid[i] = errors[i].empty();
  });
  for (const std::string& e : errors) {
    if (!e.empty()) {
      error = "bad record " + e;
      return false;
    }
  }
  // Of each task (on a thread of its own), the last record of each document in the sources' order
  // (files, then lines in order), kept when it is complete.
  std::vector<std::vector<std::size_t>> kept(tasks.size());
  ZAXBatchForEachOnThreads(
      tasks.size(),
      [&](std::size_t t) {
        std::unordered_map<std::string_view, std::size_t> last;
        last.reserve(first[t + 1] - first[t]);
        for (std::size_t i = first[t]; i < first[t + 1]; ++i) {
          if (valid[i] != 0) last[parsed[i].relativePath] = i;
        }
        for (const auto& [path, i] : last) {
          if (parsed[i].complete) kept[t].push_back(i);
        }
      },
      1);
  records.clear();
  for (const std::vector<std::size_t>& task : kept) {
    for (const std::size_t i : task) records.push_back(std::move(parsed[i]));
  }
  for (TaskFolder& t : tasks) std::string().swap(t.recordLines);
  return true;
}

// The run's settings that the writers read, as the tasks recorded them in task.json.
ZAXBatchSettings SettingsOf(const json& task) {
  ZAXBatchSettings run;
  run.repository = task.value("repository", std::string("File"));
  run.severities = task.value("severities", std::vector<int>{});
  run.repairOnly = task.value("repairOnly", false);
  run.clean = task.value("clean", false);
  run.html = task.value("html", false);
  run.docPath = task.value("docPath", std::string());
  run.basicDocPath = task.value("basicDocPath", std::string());
  return run;
}

std::vector<ZAXBatchRuleText> RuleTextsOf(const json& task) {
  std::vector<ZAXBatchRuleText> texts;
  for (const json& t : task.value("ruleTexts", json::array())) {
    texts.push_back(ZAXBatchRuleText{t.value("code", std::string()), t.value("title", std::string()),
                                     t.value("description", std::string()), t.value("fixable", false),
                                     t.value("module", std::string())});
  }
  return texts;
}

// The rules of the SARIF log, as a single run chooses them: the active codes that a loaded module
// implements or that a result names, in the active codes' order.
std::vector<std::string> SarifRuleCodes(const std::vector<std::string>& activeCodes,
                                        const std::vector<ZAXBatchRuleText>& texts,
                                        const std::vector<ZAXBatchDocumentResult>& documents) {
  std::set<std::string> named;
  for (const ZAXBatchRuleText& t : texts) named.insert(t.code);
  for (const ZAXBatchDocumentResult& d : documents) {
    for (const ZAXBatchViolation& v : d.violations) named.insert(v.code);
  }
  std::vector<std::string> codes;
  for (const std::string& code : activeCodes) {
    if (named.count(code) != 0) codes.push_back(code);
  }
  return codes;
}

// The (device, inode) pairs of the run's documents, so that no output replaces one of them.
std::set<std::pair<dev_t, ino_t>> g_documents;

bool WriteOutput(const std::string& path, const std::vector<std::string>& chunks) {
  std::string error;
  struct stat info;
  if (!path.empty() && ::stat(path.c_str(), &info) == 0 &&
      g_documents.count({info.st_dev, info.st_ino}) != 0) {
    Fail("will not write '" + path + "': it is one of the run's documents");
    return false;
  }
  const std::vector<std::string_view> pieces(chunks.begin(), chunks.end());
  if (path.empty() || ZAXBatchWriteFileAtomically(path, pieces, error)) return true;
  Fail("cannot write '" + error + "'");
  return false;
}

// Writes the merge's outputs one after the other on a thread of its own, so that the next output is
// made while the last one goes to the disk. Writes run in the order given and print their errors
// (WriteOutput) in that order. Not thread-safe: one caller.
class BackgroundWriter {
 public:
  BackgroundWriter() = default;
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;
  ~BackgroundWriter() { (void)Wait(); }

  // Starts writing the concatenation of `text` into `path` (nothing for an empty path) once the
  // previous write is done.
  void Start(const std::string& path, std::vector<std::string> text) {
    (void)Wait();
    if (path.empty()) return;
    path_ = path;
    text_ = std::move(text);
    try {
      thread_ = std::thread([this] { failed_ = !WriteOutput(path_, text_) || failed_; });
    } catch (const std::system_error&) {
      failed_ = !WriteOutput(path_, text_) || failed_;  // no thread to be had: written here
    }
  }

  // Waits for the write in progress. Answers false when any write so far failed.
  [[nodiscard]] bool Wait() {
    if (thread_.joinable()) thread_.join();
    text_.clear();
    return !failed_;
  }

 private:
  std::thread thread_;
  std::string path_;               // of the write in progress, read by its thread only
  std::vector<std::string> text_;  // likewise
  bool failed_ = false;            // written by the thread, read after join
};

std::string Absolute(const std::string& path) {
  std::error_code failure;
  return path.empty() ? path : fs::absolute(path, failure).lexically_normal().string();
}

}  // namespace

namespace {

// Reads the task folders of `runDir` and their records (in list order, each document once). Sets
// `settings` to a finished task (whose task.json holds the run's settings; null when none) and
// `unfinished` to the names of the tasks without task.json. Answers false with `error` set.
bool LoadRun(const std::string& runDir, std::vector<TaskFolder>& tasks, const TaskFolder*& settings,
             std::string& unfinished, std::vector<ZAXBatchRecord>& records, std::string& error) {
  if (!ListTasks(runDir, tasks, error)) return false;
  std::vector<bool> finished(static_cast<std::size_t>(tasks.front().count) + 1, false);
  for (const TaskFolder& t : tasks) {
    if (t.finished && settings == nullptr) settings = &t;
    finished[static_cast<std::size_t>(t.index)] = t.finished;
  }
  for (int k = 1; k <= tasks.front().count; ++k) {
    if (!finished[static_cast<std::size_t>(k)]) {
      unfinished +=
          (unfinished.empty() ? "" : ", ") + ZAXBatchShardName(ZAXBatchShard{k, tasks.front().count});
    }
  }
  if (settings == nullptr) {
    error = "no task of '" + runDir + "' has finished (no task.json)";
    return false;
  }
  if (!LoadRecords(tasks, records, error)) return false;
  std::sort(records.begin(), records.end(),
            [](const ZAXBatchRecord& a, const ZAXBatchRecord& b) { return a.position < b.position; });
  for (std::size_t i = 1; i < records.size(); ++i) {
    if (records[i].position == records[i - 1].position) {
      error = "document '" + records[i].relativePath + "' has two records";
      return false;
    }
  }
  return true;
}

// The summary text, as ZAXBatchPrintSummary prints it; false when no memory stream can be had.
bool SummaryText(const std::vector<ZAXBatchDocumentResult>& documents, std::string& summary) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* memory = open_memstream(&text, &size);
  if (memory == nullptr) return false;
  ZAXBatchPrintSummary(memory, documents);
  std::fclose(memory);
  summary.assign(text, size);
  std::free(text);
  return true;
}

// The (device, inode) pairs of the run's documents under `root`, read on a few threads.
std::set<std::pair<dev_t, ino_t>> DocumentFiles(const fs::path& root,
                                                const std::vector<ZAXBatchRecord>& records) {
  std::vector<std::pair<dev_t, ino_t>> files(records.size(), {0, 0});
  std::vector<char> found(records.size(), 0);
  ZAXBatchForEachOnThreads(records.size(), [&](std::size_t i) {
    struct stat info;
    if (::stat((root / records[i].relativePath).c_str(), &info) != 0) return;
    files[i] = {info.st_dev, info.st_ino};
    found[i] = 1;
  });
  std::set<std::pair<dev_t, ino_t>> set;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (found[i] != 0) set.insert(files[i]);
  }
  return set;
}

// Writes the JSON result, the HTML page and the SARIF log of the merged run with `writer`, after the
// summary file it is writing. Each output carries the status known when it is written: 2 once an
// output before it could not be written. An output is made while the one before it is written, with
// the status expected; it is made again in the rare case that write fails. Answers the status, or 2
// when an output could not be written (the last write may still be running: see `writer`).
int WriteMergedOutputs(const json& task, const std::vector<ZAXBatchDocumentResult>& documents,
                       const ZAXBatchMergeOutputs& outputs, BackgroundWriter& writer, int status) {
  const ZAXBatchSettings run = SettingsOf(task);
  const fs::path root = task.value("root", std::string("."));
  auto settle = [&writer, &status] {  // true when the status changed since the output was made
    const bool changed = !writer.Wait() && status != 2;
    if (!writer.Wait()) status = 2;
    return changed;
  };
  if (outputs.jsonToStdout || !outputs.json.empty()) {
    std::vector<std::string> result = ZAXBatchJsonResultChunks(documents, run, status, ZAXBatchJsonExtras{});
    if (settle()) result = ZAXBatchJsonResultChunks(documents, run, status, ZAXBatchJsonExtras{});
    if (outputs.jsonToStdout) {
      for (const std::string& chunk : result) std::fwrite(chunk.data(), 1, chunk.size(), stdout);
    }
    writer.Start(outputs.json, std::move(result));
  }
  if (run.html && !outputs.html.empty()) {
    std::vector<std::string> page = ZAXBatchHtmlPageChunks(documents, run);
    ZAXBatchForEachOnThreads(
        page.size(), [&page](std::size_t i) { page[i] = ZAXValidUtf8(std::move(page[i])); }, 1);
    writer.Start(outputs.html, std::move(page));
  }
  if (!outputs.sarif.empty()) {
    // The SARIF writer makes URIs relative to the current folder: the run's root, where the tasks ran.
    const std::vector<ZAXBatchRuleText> texts = RuleTextsOf(task);
    const std::vector<std::string> codes =
        SarifRuleCodes(task.value("activeCodes", std::vector<std::string>{}), texts, documents);
    std::error_code failure;
    const fs::path here = fs::current_path(failure);
    fs::current_path(root, failure);
    if (failure) {
      (void)writer.Wait();
      return Fail("cannot enter the run's root '" + root.string() + "': " + failure.message());
    }
    std::vector<std::string> log = ZAXBatchSarifChunks(documents, codes, texts, run, status);
    if (settle()) log = ZAXBatchSarifChunks(documents, codes, texts, run, status);
    fs::current_path(here, failure);
    writer.Start(outputs.sarif, std::move(log));
  }
  (void)settle();
  return status;
}

}  // namespace

namespace {

// ZAXBatchMergeRun but for the last write, which may still be running in `writer`.
int MergeRun(const std::string& runDir, const ZAXBatchMergeOutputs& given, BackgroundWriter& writer) {
  std::vector<TaskFolder> tasks;
  const TaskFolder* settings = nullptr;
  std::string unfinished;
  std::vector<ZAXBatchRecord> records;
  std::string error;
  if (!LoadRun(runDir, tasks, settings, unfinished, records, error)) return Fail(error);
  const json& task = settings->task;
  const long long expected = task.value("documents", 0LL);
  ZAXBatchMergeOutputs outputs = given;
  bool anyExists = false;  // only a file that exists can be one of the documents
  for (std::string* path : {&outputs.summary, &outputs.sarif, &outputs.json, &outputs.html}) {
    *path = Absolute(*path);
    struct stat info;
    anyExists = anyExists || (!path->empty() && ::stat(path->c_str(), &info) == 0);
  }
  g_documents.clear();
  if (anyExists) g_documents = DocumentFiles(task.value("root", std::string(".")), records);
  std::vector<ZAXBatchDocumentResult> documents;
  documents.reserve(records.size());
  for (ZAXBatchRecord& r : records) documents.push_back(std::move(r.result));

  int status = ZAXBatchRunStatus(documents);
  const long long missing = expected - static_cast<long long>(records.size());
  std::string summary;
  const bool rendered = SummaryText(documents, summary);
  if (!outputs.jsonToStdout && rendered) std::fwrite(summary.data(), 1, summary.size(), stdout);
  if (!outputs.jsonToStdout && !rendered) ZAXBatchPrintSummary(stdout, documents);
  std::fflush(stdout);
  if (missing != 0) {
    status = 2;
    Fail(std::to_string(missing) + " of " + std::to_string(expected) + " documents have no record" +
         (unfinished.empty() ? "" : " (unfinished: " + unfinished + ")") +
         "; resubmit the tasks with --resume");
  }
  if (rendered) writer.Start(outputs.summary, {std::move(summary)});
  return WriteMergedOutputs(task, documents, outputs, writer, status);
}

}  // namespace

int ZAXBatchMergeRun(const std::string& runDir, const ZAXBatchMergeOutputs& outputs) {
  BackgroundWriter writer;
  int status = MergeRun(runDir, outputs, writer);  // frees the records while the last output is written
  if (!writer.Wait()) status = 2;
  return status;
}

int ZAXBatchMergeMain(int argc, char** argv) {
  std::string runDir;
  ZAXBatchMergeOutputs outputs;
  CLI::App app{"Merges the records of every task of a run folder into one summary, SARIF, JSON and HTML.",
               "zaxbatchclean merge"};
  app.add_option("dir", runDir, "Run folder (given to the tasks as --run-dir)")->required();
  app.add_option("--summary", outputs.summary, "Summary text (default DIR/merged/summary.txt)");
  app.add_option("--sarif", outputs.sarif, "SARIF 2.1.0 log (default DIR/merged/results.sarif)");
  app.add_option("--json", outputs.json, "JSON result (default DIR/merged/results.json)");
  app.add_option("--html", outputs.html,
                 "HTML page, when the tasks ran with --html (default DIR/merged/report.html)");
  bool noSarif = false, noJson = false, noHtml = false;
  app.add_flag("--no-sarif", noSarif, "Write no SARIF log");
  app.add_flag("--no-json", noJson, "Write no JSON result");
  app.add_flag("--no-html", noHtml, "Write no HTML page");
  app.footer(
      "Exit status: 0 no violation remains, 1 some remain, 2 a document unreadable, unsaved or without "
      "record.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::printf("%s", app.help().c_str());
    return 0;
  } catch (const CLI::ParseError& e) {
    return Fail(std::string(e.what()) + " (see merge --help)");
  }
  const fs::path merged = fs::path(runDir) / "merged";
  auto fallback = [&](std::string& path, const char* name) {
    if (path.empty()) path = (merged / name).string();
  };
  fallback(outputs.summary, "summary.txt");
  fallback(outputs.sarif, "results.sarif");
  fallback(outputs.json, "results.json");
  fallback(outputs.html, "report.html");
  if (noSarif) outputs.sarif.clear();
  if (noJson) outputs.json.clear();
  if (noHtml) outputs.html.clear();
  std::error_code failure;
  if (fs::is_directory(runDir, failure)) fs::create_directories(merged, failure);
  if (failure) return Fail("cannot make '" + merged.string() + "': " + failure.message());
  return ZAXBatchMergeRun(runDir, outputs);
}
