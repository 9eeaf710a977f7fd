// The run folder of a sharded batch run.
#include "ZAXBatchRunDir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <CLI/CLI.hpp>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

namespace fs = std::filesystem;

namespace {

volatile std::sig_atomic_t gStopSignal = 0;
std::atomic<int> gStopSignalCount{0};  // lock-free on the platforms built for
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int signal) {
  if (gStopSignal == 0) gStopSignal = signal;
  gStopSignalCount.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

void ZAXBatchCatchStopSignals() {
  for (const int signal : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    (void)::sigaction(signal, &action, nullptr);
  }
}

int ZAXBatchStopSignal() { return gStopSignal; }

int ZAXBatchStopSignalCount() { return gStopSignalCount.load(std::memory_order_relaxed); }

void ZAXBatchRaiseStopSignal() {
  const int signal = gStopSignal;
  if (signal == 0) return;
  std::fflush(nullptr);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  (void)::sigaction(signal, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  (void)::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  (void)std::raise(signal);
}

void ZAXBatchAddParallelOptions(CLI::App& app, ZAXBatchParallelOptions& options) {
  app.add_option("--shard", options.shard,
                 "Process only the K-th of N parts of the document list (K/N, or auto from a Slurm array "
                 "task or JOB_COMPLETION_INDEX)");
  app.add_option("--shard-count", options.shardCount, "N of --shard auto under JOB_COMPLETION_INDEX")
      ->check(CLI::Range(1, 1000000));
  app.add_option("--run-dir", options.runDir,
                 "Run folder: the task writes its records, results and report files in DIR/task-K-of-N");
  app.add_flag("--resume", options.resume,
               "With --run-dir: skip the documents this task already did and that are unchanged since");
  app.add_option("--jobs", options.jobs, "Run N worker processes and merge their results")
      ->check(CLI::Range(1, 4096));
  app.add_option("--document-list", options.documentList,
                 "The run's document list: read from FILE when it exists (made from the same paths), else "
                 "made by walking the paths and written there (so that a sharded run's tasks walk the "
                 "archive once)");
  app.add_flag("--list-only", options.listOnly, "With --document-list: make (or check) the list, then stop");
}

bool ZAXBatchTask::Open(const ZAXBatchParallelOptions& options, ZAXBatchSettings& settings,
                        std::string& sarifFile, std::string& htmlFile, std::string& jsonFile,
                        std::string& outputDir, std::string& error) {
  if (!options.shard.empty() &&
      !ZAXBatchParseShard(options.shard, options.shardCount, ZAXBatchProcessEnvironment(), shard_, error)) {
    return false;
  }
  if (options.resume && options.runDir.empty()) {
    error = "--resume needs --run-dir";
    return false;
  }
  resume_ = options.resume;
  if (options.runDir.empty()) return true;
  std::error_code failure;
  root_ = fs::current_path(failure).string();
  if (failure) {
    error = "cannot read the current folder: " + failure.message();
    return false;
  }
  folder_ = (fs::absolute(options.runDir, failure) / ZAXBatchShardName(shard_)).lexically_normal().string();
  fs::create_directories(folder_, failure);
  if (failure) {
    error = "cannot make run folder '" + folder_ + "': " + failure.message();
    return false;
  }
  if (resume_) {
    // An earlier version's records (one file each) and journal, read as they were.
    const fs::path old = fs::path(folder_) / "records";
    oldRecords_ = fs::is_directory(old, failure);
    // Temporary files of a record write that a killed attempt left: this task alone writes here.
    for (fs::directory_iterator it(old, failure), end; oldRecords_ && !failure && it != end;
         it.increment(failure)) {
      if (it->path().filename().string().find(".tmp.") != std::string::npos) {
        std::error_code ignored;
        fs::remove(it->path(), ignored);
      }
    }
    failure.clear();
    ReadOldJournal();
  }
  if (!OpenRecords(error)) return false;
  // A task that is cancelled (scancel, a --jobs parent's forwarded signal) ends after the document
  // it is doing, with that document's record written.
  ZAXBatchCatchStopSignals();
  auto inFolder = [&](std::string& file) {
    if (!file.empty()) file = (fs::path(folder_) / fs::path(file).filename()).string();
  };
  inFolder(settings.reportFile);
  inFolder(sarifFile);
  inFolder(htmlFile);
  inFolder(jsonFile);
  if (outputDir.empty()) outputDir = "reports";
  inFolder(outputDir);
  return true;
}

std::string ZAXBatchTask::RelativePath(const std::string& path) const {
  // The document list names the documents as the tool walked them, mostly relative to the current
  // folder, which is the root: such a path with no "." or ".." part and no empty one is already
  // what the long way below answers, without its allocations.
  bool plain = !path.empty() && path.front() != '/' && path.back() != '/';
  for (std::size_t start = 0; plain && start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part(path.data() + start, end - start);
    plain = !part.empty() && part != "." && part != "..";
    start = end + 1;
  }
  if (plain) return path;
  std::error_code failure;
  const fs::path absolute = fs::absolute(path, failure).lexically_normal();
  return absolute.lexically_relative(root_).string();
}

std::string ZAXBatchTask::RecordPath(const std::string& relativePath) const {
  return folder_ + "/records/" + ZAXBatchHashText(relativePath) + ".json";
}

void ZAXBatchTask::ReadOldJournal() {
  std::string text, ignored;
  if (!ZAXBatchReadFile(folder_ + "/journal.jsonl", text, ignored)) return;
  for (const std::string_view line : ZAXBatchWholeLines(text)) {
    const nlohmann::json done = nlohmann::json::parse(line, nullptr, false);
    if (done.is_object() && done.contains("done") && done["done"].is_string()) {
      journal_.erase(done["done"].get<std::string>());  // its record was written after this line
      continue;
    }
    ZAXBatchRecord record;
    if (ZAXBatchRecordFromJson(std::string(line), record, ignored) && !record.complete) {
      std::string key = record.relativePath;
      journal_[key] = std::move(record);
    }
  }
}

bool ZAXBatchTask::OpenRecords(std::string& error) {
  const std::string path = folder_ + "/" + std::string(kZAXBatchRecordsFile);
  std::string text, ignored;
  if (resume_ && ZAXBatchReadFile(path, text, ignored)) {
    // The last whole line of a document is its state; a line that is no record is skipped (the
    // document it was written for is then done again).
    for (const std::string_view line : ZAXBatchWholeLines(text)) {
      ZAXBatchRecord record;
      if (!ZAXBatchReadRecordDirect(line, record) &&
          !ZAXBatchRecordFromJson(std::string(line), record, ignored))
        continue;
      std::string key = record.relativePath;
      records_[key] = std::move(record);
    }
  }
  recordsFd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (recordsFd_ < 0) {
    error = "cannot open '" + path + "': " + std::strerror(errno);
    return false;
  }
  // A line cut by a power loss or a full disk is closed, so that the next record stands on a line of
  // its own.
  struct stat info {};
  char last = '\n';
  if (::fstat(recordsFd_, &info) == 0 && info.st_size > 0 &&
      ::pread(recordsFd_, &last, 1, info.st_size - 1) == 1 && last != '\n')
    (void)!::write(recordsFd_, "\n", 1);
  return true;
}

ZAXBatchTask::~ZAXBatchTask() {
  if (recordsFd_ >= 0) ::close(recordsFd_);
}

void ZAXBatchTask::SyncRecords() {
  // One syncfs of the task's file system makes every record and report file written since the last
  // sync durable with one journal commit (a fdatasync of the records file alone would leave the
  // reports to the kernel's writeback). syncfs also flushes other writers' data on that file system;
  // the documents' saves have flushed theirs.
  unsynced_ = 0;
  lastSync_ = std::chrono::steady_clock::now();
  if (recordsFd_ >= 0 && ::syncfs(recordsFd_) != 0 && recordError_.empty()) {
    recordError_ = "cannot sync '" + folder_ + "': " + std::strerror(errno);
  }
}

void ZAXBatchTask::Append(const ZAXBatchRecord& record, const ZAXBatchDocumentResult& result) {
  // One write of the whole line: a kill leaves it whole or absent (a regular file's write is not cut
  // by a signal), and no other process writes this file. A short write (a full disk) leaves a cut
  // line, which the readers skip and the next attempt closes.
  const std::string line = ZAXBatchRecordToJson(record, result);  // one line, ending in a newline
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(recordsFd_, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done != line.size()) {
    if (recordError_.empty()) {
      recordError_ = "cannot write '" + folder_ + "/" + std::string(kZAXBatchRecordsFile) +
                     "': " + std::strerror(errno == 0 ? EIO : errno);
    }
    return;
  }
  if (!record.complete) return;  // the complete record follows within the document's own work
  // Group commit: the records of the last second, or the last kUnsyncedRecords, are synced together.
  constexpr int kUnsyncedRecords = 256;
  if (++unsynced_ >= kUnsyncedRecords ||
      std::chrono::steady_clock::now() - lastSync_ >= std::chrono::seconds(1))
    SyncRecords();
}

bool ZAXBatchTask::ResumedFromOldFile(const std::string& relative, const std::string& hash,
                                      ZAXBatchDocumentResult& result) {
  std::string text, error;
  ZAXBatchRecord record;
  if (!oldRecords_ || !ZAXBatchReadFile(RecordPath(relative), text, error) ||
      !ZAXBatchRecordFromJson(text, record, error) || record.relativePath != relative || !record.complete ||
      record.hashAfter != hash)
    return false;
  result = std::move(record.result);
  return true;
}

bool ZAXBatchTask::Resumed(std::size_t position, const std::string& path, ZAXBatchDocumentResult& result) {
  if (!resume_ || folder_.empty()) return false;
  const std::string relative = RelativePath(path);
  const auto last = records_.find(relative);
  // A document of which no attempt left a record is not hashed here (Process hashes it).
  if (last == records_.end() && !oldRecords_ && journal_.count(relative) == 0) return false;
  std::string error, hash;
  if (!ZAXBatchHashFile(path, hash, error)) return false;  // processed again: the run reports the error
  if (last != records_.end() && last->second.complete && last->second.hashAfter == hash) {
    result = std::move(last->second.result);
    records_.erase(last);
    ++resumed_;
    return true;
  }
  if (ResumedFromOldFile(relative, hash, result)) {
    ++resumed_;
    return true;
  }
  // A record written just before a save: when the content changed, the save took place (it is
  // atomic, so the document is the whole cleaned version) and only the complete record was lost.
  ZAXBatchRecord pending;
  bool found = false;
  if (last != records_.end() && !last->second.complete && last->second.hashBefore != hash) {
    pending = std::move(last->second);
    records_.erase(last);
    found = true;
  } else if (const auto old = journal_.find(relative);
             old != journal_.end() && old->second.hashBefore != hash) {
    pending = std::move(old->second);
    journal_.erase(old);
    found = true;
  }
  if (!found) return false;
  pending.hashAfter = hash;
  pending.complete = true;
  pending.position = static_cast<long long>(position);
  Append(pending);
  result = std::move(pending.result);
  ++resumed_;
  return true;
}

bool ZAXBatchTask::RecordsFitTheList(const std::vector<std::string>& all, std::string& error) const {
  const auto fits = [&](const ZAXBatchRecord& record) {
    if (record.position < 0 || static_cast<std::size_t>(record.position) >= all.size()) return false;
    const std::size_t p = static_cast<std::size_t>(record.position);
    return ZAXBatchInShard(p, shard_, all.size()) && RelativePath(all[p]) == record.relativePath;
  };
  const ZAXBatchRecord* misfit = nullptr;
  for (const auto& [relative, record] : records_) {
    if (!fits(record)) misfit = &record;
  }
  for (const auto& [relative, record] : journal_) {
    if (misfit == nullptr && !fits(record)) misfit = &record;
  }
  // An earlier version's one-file records are read here once for the same check (such folders are
  // resumed rarely; their documents are found by name later).
  ZAXBatchRecord old;
  std::error_code failure;
  for (fs::directory_iterator it(fs::path(folder_) / "records", failure), end;
       oldRecords_ && misfit == nullptr && !failure && it != end; it.increment(failure)) {
    std::string text, ignored;
    if (it->path().extension() == ".json" && ZAXBatchReadFile(it->path().string(), text, ignored) &&
        ZAXBatchRecordFromJson(text, old, ignored) && !fits(old))
      misfit = &old;
  }
  if (misfit == nullptr) return true;
  error = "cannot resume: the records in '" + folder_ + "' were made for another list of documents, or " +
          "another way of dealing it to the tasks ('" + misfit->relativePath + "' at position " +
          std::to_string(misfit->position) +
          "); resume with the same inputs and the version that started the run, or use a new run folder";
  return false;
}

ZAXBatchDocumentResult ZAXBatchTask::Process(const ZAXBatchSettings& settings, std::size_t position,
                                             const std::string& path) {
  if (folder_.empty()) return ZAXBatchProcess(settings, path);
  ++processed_;
  ZAXBatchRecord record;
  record.position = static_cast<long long>(position);
  record.relativePath = RelativePath(path);
  std::string error;
  (void)ZAXBatchHashFile(path, record.hashBefore, error);  // an unreadable file: the process says why
  // A document that was not saved still has the content hashed before (a save is the only write).
  record.hashAfter = record.hashBefore;
  // The caller changes its settings from document to document (the report's name): copied each time.
  ZAXBatchSettings withRecord = settings;
  withRecord.beforeSave = [&](const ZAXBatchDocumentResult& soFar) {
    Append(record, soFar);  // complete is false: the save may or may not take place
  };
  ZAXBatchDocumentResult result = ZAXBatchProcess(withRecord, path);
  if (result.saved) (void)ZAXBatchHashFile(path, record.hashAfter, error);
  record.complete = true;
  Append(record, result);  // the record files keep neither checkText nor cleanText
  return result;
}

int ZAXBatchTask::Stopped(std::size_t done, std::size_t documents) {
  SyncRecords();
  std::fprintf(stderr,
               "zaxbatchclean: stopped by %s after %zu of the task's %zu documents; their records are in "
               "%s (run the task again with --resume to finish it)\n",
               ZAXBatchStopSignal() == SIGINT ? "SIGINT" : "SIGTERM", done, documents, folder_.c_str());
  if (!recordError_.empty()) std::fprintf(stderr, "zaxbatchclean: %s\n", recordError_.c_str());
  return 2;
}

bool ZAXBatchTask::Finish(const ZAXBatchSettings& settings, const std::vector<ZAXBatchRuleText>& texts,
                          std::size_t documents, int status, std::string& error) {
  if (folder_.empty()) return true;
  SyncRecords();
  if (!recordError_.empty()) {
    error = recordError_;
    return false;
  }
  nlohmann::json ruleTexts = nlohmann::json::array();
  for (const ZAXBatchRuleText& t : texts) {
    ruleTexts.push_back({{"code", t.code},
                         {"title", t.title},
                         {"description", t.description},
                         {"fixable", t.fixable},
                         {"module", t.module}});
  }
  const nlohmann::json task = {{"task", 1},
                               {"index", shard_.index},
                               {"count", shard_.count},
                               {"documents", documents},
                               {"processed", processed_},
                               {"resumed", resumed_},
                               {"root", root_},
                               {"repository", settings.repository},
                               {"severities", settings.severities},
                               {"repairOnly", settings.repairOnly},
                               {"clean", settings.clean},
                               {"html", settings.html},
                               {"docPath", settings.docPath},
                               {"basicDocPath", settings.basicDocPath},
                               {"activeCodes", ZAXBatchActiveCodes(settings)},
                               {"ruleTexts", ruleTexts},
                               {"status", status}};
  if (!ZAXBatchWriteFileAtomically(folder_ + "/task.json",
                                   task.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                                   error)) {
    error = "cannot write '" + error + "'";
    return false;
  }
  return true;
}
