// --jobs N: worker processes of the tool itself.
#include "ZAXBatchJobs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "ZAXBatchConfig.h"
#include "ZAXBatchMerge.h"
#include "ZAXBatchRecord.h"
#include "ZAXBatchSafety.h"
#include "ZAXSafeFile.h"
#include "ZAXTextSafety.h"
#include "ZAXThreads.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The folder, inside a worker's task folder, that a run placing the reports itself (PlaceReports)
// gives the worker as its --output-dir.
constexpr const char* kWorkerReports = "reports";

// `argv` without the options the parent owns: --jobs and --run-dir, and with `ownOutputDir` also
// --output-dir, in "--opt V" and "--opt=V" forms.
std::vector<std::string> WorkerArguments(int argc, char** argv, bool ownOutputDir) {
  std::vector<std::string> kept;
  auto owned = [ownOutputDir](const std::string& name) {
    return name == "--jobs" || name == "--run-dir" || (ownOutputDir && name == "--output-dir");
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      for (; i < argc; ++i) kept.emplace_back(argv[i]);
      break;
    }
    if (owned(arg)) {
      ++i;
      continue;
    }
    const std::size_t equals = arg.find('=');
    if (equals != std::string::npos && owned(arg.substr(0, equals))) continue;
    kept.push_back(arg);
  }
  return kept;
}

// Where a run's report files go, as the tool's own parse reads it: the command line over the
// configuration file (the same --config, default file and keys).
struct ReportOptions {
  std::string outputDir;  // --output-dir; "" for the default folder
  std::string report;     // --report; "" for a report file per document
};

// Reads `argv` and the configuration file for the options of ReportOptions, every other option left
// aside. False when they cannot be read (the tool's parse of the same arguments succeeded, so this
// is not expected).
bool ReadReportOptions(int argc, char** argv, ReportOptions& options) {
  CLI::App app;
  app.set_help_flag();
  ZAXBatchAddConfigOption(app);
  app.allow_config_extras(true);
  app.allow_extras(true);
  app.add_option("--output-dir", options.outputDir);
  app.add_option("--report", options.report);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Error&) {
    return false;
  }
  return true;
}

// Places the report files that the workers wrote into their task folders (kWorkerReports, each
// named from the worker's own part of the list) into `outputs`, prepared for the run's whole list
// `paths`: so a --jobs run leaves the report files of a plain run of the same documents, under the
// same names, each written through a temporary file committed under its final name as the plain run
// commits it (a kill leaves every final name absent, the old run's file or the whole new report). A
// document's report is required when its worker ended well (`codes` 0 or 1) and the run was not
// stopped; another one is placed when its worker wrote it. Answers false after printing each error
// (the system's reason).
bool PlaceReports(const fs::path& runDir, int workers, const std::vector<std::string>& paths,
                  const std::vector<int>& codes, bool stopped, ZAXBatchRunOutputs& outputs) {
  std::vector<std::string> local;  // each document's report as its worker named it
  local.reserve(paths.size());
  std::vector<std::unordered_map<std::string, int>> used(static_cast<std::size_t>(workers));
  for (std::size_t p = 0; p < paths.size(); ++p) {
    const int k = ZAXBatchShardOf(p, workers, paths.size());
    const std::string base = fs::path(paths[p]).filename().string();
    const int n = ++used[static_cast<std::size_t>(k - 1)][base];
    std::string name =
        (runDir / ZAXBatchShardName(ZAXBatchShard{k, workers}) / kWorkerReports / base).string();
    if (n != 1) name.append(".").append(std::to_string(n));
    local.push_back(name.append(".report.txt"));
  }
  std::vector<std::string> errors(paths.size());
  ZAXBatchForEachOnThreads(paths.size(), [&](std::size_t p) {
    const std::size_t worker = static_cast<std::size_t>(ZAXBatchShardOf(p, workers, paths.size()) - 1);
    const bool required = !stopped && worker < codes.size() && codes[worker] >= 0 && codes[worker] <= 1;
    std::error_code absent;
    if (!required && !fs::exists(local[p], absent)) return;
    std::string text;
    if (!ZAXBatchReadFile(local[p], text, errors[p])) return;
    if (!outputs.WriteReport(p, text, errors[p])) return;
    ZAXSafeFaultPoint("jobs-report-placed");
    // The worker's copy goes now, on these threads, rather than with the private folder at the end.
    (void)::unlink(local[p].c_str());
  });
  bool placed = true;
  for (const std::string& error : errors) {
    if (error.empty()) continue;
    std::fprintf(stderr, "zaxbatchclean: %s\n", ZAXTerminalSafe(error).c_str());
    placed = false;
  }
  std::string error;
  if (!outputs.Finish(error)) {
    std::fprintf(stderr, "zaxbatchclean: %s\n", ZAXTerminalSafe(error).c_str());
    placed = false;
  }
  return placed;
}

// Counts the complete records in the task folders of a run folder (what the progress line shows),
// reading only what the tasks appended since the last count. Not thread-safe: one caller.
class RecordCounter {
 public:
  RecordCounter(fs::path runDir, int workers)
      : runDir_(std::move(runDir)), workers_(workers), offsets_(static_cast<std::size_t>(workers), 0) {}

  // The complete records written so far: lines of records.jsonl whose record is complete, and an
  // earlier version's record files (a --resume of such a run folder).
  std::size_t Count() {
    for (int k = 1; k <= workers_; ++k) {
      const fs::path folder = runDir_ / ZAXBatchShardName(ZAXBatchShard{k, workers_});
      ReadNewLines((folder / std::string(kZAXBatchRecordsFile)).string(),
                   offsets_[static_cast<std::size_t>(k - 1)]);
    }
    return lines_ + OldFiles();
  }

 private:
  void ReadNewLines(const std::string& path, off_t& offset) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buffer[65536];
    std::string& pending = pending_[path];  // a line not yet ended
    for (ssize_t n; (n = ::pread(fd, buffer, sizeof buffer, offset)) > 0; offset += n) {
      pending.append(buffer, static_cast<std::size_t>(n));
      std::size_t start = 0;
      for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
        // Records are written by the tool: the key appears once, outside every string.
        if (std::string_view(pending).substr(start, end - start).find("\"complete\":true") !=
            std::string_view::npos)
          ++lines_;
      }
      pending.erase(0, start);
    }
    ::close(fd);
  }

  std::size_t OldFiles() const {
    std::size_t n = 0;
    for (int k = 1; k <= workers_; ++k) {
      std::error_code failure;
      const fs::path records = runDir_ / ZAXBatchShardName(ZAXBatchShard{k, workers_}) / "records";
      for (fs::directory_iterator it(records, failure), end; !failure && it != end; it.increment(failure)) {
        if (it->path().filename().string().find(".tmp.") == std::string::npos) ++n;
      }
    }
    return n;
  }

  fs::path runDir_;
  int workers_;
  std::vector<off_t> offsets_;
  std::map<std::string, std::string> pending_;
  std::size_t lines_ = 0;
};

pid_t Spawn(const std::vector<std::string>& args, const fs::path& folder, std::string& error) {
  std::vector<char*> raw;
  raw.push_back(const_cast<char*>("zaxbatchclean"));
  for (const std::string& a : args) raw.push_back(const_cast<char*>(a.c_str()));
  raw.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = (folder / "log.out").string(), err = (folder / "log.err").string();
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    error = std::strerror(failed);
    return -1;
  }
  return pid;
}

// Passes the stop signals received since `forwarded` were passed on to the running workers (those
// whose `codes` entry is still -1): the first as it came, so that each worker ends after its current
// document; from the second on SIGKILL, for a user who does not want to wait (the saves are atomic,
// so a killed worker leaves each document whole and --resume redoes what lacks a record). Answers the
// new count of signals passed on.
int ForwardStopSignals(const std::vector<pid_t>& pids, const std::vector<int>& codes, int forwarded) {
  const int received = ZAXBatchStopSignalCount();
  if (received == forwarded) return forwarded;
  const int signal = received >= 2 ? SIGKILL : ZAXBatchStopSignal();
  for (std::size_t i = 0; i < pids.size(); ++i) {
    if (codes[i] == -1) (void)kill(pids[i], signal);
  }
  return received;
}

// Removes a private run folder: the task folders on a few threads (each is a folder of its own, so
// their files' removals do not wait for one another in the kernel), then the rest.
void RemoveRunFolder(const fs::path& runDir, int workers) {
  ZAXBatchForEachOnThreads(
      static_cast<std::size_t>(workers),
      [&](std::size_t k) {
        std::error_code failure;
        fs::remove_all(runDir / ZAXBatchShardName(ZAXBatchShard{static_cast<int>(k) + 1, workers}), failure);
      },
      1);
  std::error_code failure;
  fs::remove_all(runDir, failure);
}

// Removes, on threads of its own, what the merge does not read from the task folders of a private
// run folder (the task's own outputs, and its report files unless the run places them) as soon as
// each worker has ended, so that the removal of one file per document overlaps the other workers and
// the merge. Waits for its threads when destroyed.
class EarlyRemover {
 public:
  // `keep`: one more entry of each task folder to leave ("" for none).
  explicit EarlyRemover(std::string keep) : keep_(std::move(keep)) {}
  EarlyRemover(const EarlyRemover&) = delete;
  EarlyRemover& operator=(const EarlyRemover&) = delete;
  ~EarlyRemover() { Wait(); }

  // Waits until every removal started is over.
  void Wait() {
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

  // Starts removing the entries of `taskFolder` other than its records, task.json, logs and `keep`.
  void Start(const fs::path& taskFolder) {
    auto work = [taskFolder, keep = keep_] {
      std::error_code failure;
      for (fs::directory_iterator it(taskFolder, failure), end; !failure && it != end;
           it.increment(failure)) {
        const std::string name = it->path().filename().string();
        if (name == kZAXBatchRecordsFile || name == "task.json" || name == "log.out" || name == "log.err" ||
            (!keep.empty() && name == keep))
          continue;
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
      }
    };
    try {
      threads_.emplace_back(work);
    } catch (const std::system_error&) {
      // no thread to be had: the folder goes with the run folder at the end
    }
  }

 private:
  std::string keep_;
  std::vector<std::thread> threads_;
};

// Waits until every worker of `pids` has ended, passing stop signals on to them, and answers their
// exit statuses (128 + the signal for one that a signal ended). Shows the progress line on a terminal.
// With `remover`, what the merge does not read of each task folder is removed once its worker ended well.
std::vector<int> WaitForWorkers(const std::vector<pid_t>& pids, const fs::path& runDir, int workers,
                                std::size_t documents, EarlyRemover* remover) {
  const bool terminal = isatty(2) != 0;
  RecordCounter counter(runDir, workers);
  std::vector<int> codes(pids.size(), -1);
  int forwarded = 0;  // stop signals passed on to the workers
  // The workers' ends are looked for every 5 ms, so that the merge starts as soon as the last one
  // ends (a short run would otherwise wait out the poll); the progress line changes every 100 ms.
  auto shown = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  for (std::size_t running = pids.size(); running > 0;) {
    forwarded = ForwardStopSignals(pids, codes, forwarded);
    for (std::size_t i = 0; i < pids.size(); ++i) {
      int raw = 0;
      if (codes[i] != -1 || waitpid(pids[i], &raw, WNOHANG) != pids[i]) continue;
      codes[i] = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
      --running;
      if (remover != nullptr && codes[i] <= 1)
        remover->Start(runDir / ZAXBatchShardName(ZAXBatchShard{static_cast<int>(i) + 1, workers}));
    }
    const auto now = std::chrono::steady_clock::now();
    if (terminal && (running == 0 || now - shown >= std::chrono::milliseconds(100))) {
      std::fprintf(stderr, "\r[%zu/%zu] documents, %d processes", counter.Count(), documents, workers);
      shown = now;
    }
    if (running > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (terminal) std::fprintf(stderr, "\n");
  return codes;
}

// Ends a run stopped by a signal once every worker has ended: no merge; says how many documents have
// records and, with --run-dir, that --resume finishes the run; removes a private run folder. Answers
// the exit status, 2.
int Stopped(const fs::path& runDir, bool keep, int workers, std::size_t documents) {
  const std::size_t done = RecordCounter(runDir, workers).Count();
  const std::string resume = keep ? "; --resume with the same --run-dir finishes the run" : "";
  std::fprintf(stderr, "zaxbatchclean: stopped by %s: %zu of %zu documents done by %d processes%s\n",
               ZAXBatchStopSignal() == SIGINT ? "SIGINT" : "SIGTERM", done, documents, workers,
               resume.c_str());
  if (!keep) RemoveRunFolder(runDir, workers);
  return 2;
}

// Makes a private run folder in TMPDIR (or /tmp) and answers its path; "" after printing the error.
std::string MakePrivateRunFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zaxbatchclean-jobs.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    std::fprintf(stderr, "zaxbatchclean: cannot make a temporary run folder: %s\n", std::strerror(errno));
    return "";
  }
  return name.data();
}

// Starts the `workers` workers with `common` and their own --shard and --run-dir (given first, so
// that a "--" among `common` cannot make them paths), each with its task folder, until one cannot be
// started (its error printed, `status` set to 2) or a stop signal came. Answers the started ones.
std::vector<pid_t> StartWorkers(const std::vector<std::string>& common, const fs::path& runDir, int workers,
                                int& status) {
  std::vector<pid_t> pids;
  for (int k = 1; k <= workers && ZAXBatchStopSignal() == 0; ++k) {
    const fs::path folder = runDir / ZAXBatchShardName(ZAXBatchShard{k, workers});
    std::error_code failure;
    fs::create_directories(folder, failure);
    std::vector<std::string> args = {"--shard", std::to_string(k) + "/" + std::to_string(workers),
                                     "--run-dir", runDir.string()};
    args.insert(args.end(), common.begin(), common.end());
    std::string error;
    const pid_t pid = failure ? -1 : Spawn(args, folder, error);
    if (pid < 0) {
      std::fprintf(stderr, "zaxbatchclean: cannot start worker %d: %s\n", k,
                   failure ? failure.message().c_str() : error.c_str());
      status = 2;
      break;
    }
    pids.push_back(pid);
  }
  return pids;
}

// Prints the status and log.err of each worker of `codes` that did not end well.
void PrintFailedWorkers(const fs::path& runDir, int workers, const std::vector<int>& codes) {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] <= 1) continue;
    const fs::path folder = runDir / ZAXBatchShardName(ZAXBatchShard{static_cast<int>(i) + 1, workers});
    std::string log, error;
    (void)ZAXBatchReadFile((folder / "log.err").string(), log, error);
    std::fprintf(stderr, "zaxbatchclean: worker %zu of %d ended with status %d%s%s", i + 1, workers, codes[i],
                 log.empty() ? "" : ":\n", log.c_str());
    if (log.empty() || log.back() != '\n') std::fprintf(stderr, "\n");
  }
}

}  // namespace

int ZAXBatchRunJobs(int argc, char** argv, const ZAXBatchParallelOptions& options,
                    const std::vector<std::string>& paths, const ZAXBatchMergeOutputs& outputs) {
  const std::size_t documents = paths.size();
  const int workers =
      static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>(options.jobs, documents)));
  const bool keep = !options.runDir.empty();
  ReportOptions where;
  if (!ReadReportOptions(argc, argv, where)) {
    std::fprintf(stderr, "zaxbatchclean: cannot read --output-dir and --report of the command line\n");
    return 2;
  }
  // One --report file of every document cannot be put together from the workers' own ones (they
  // do not say where each document's report begins), and without --run-dir those would go with the
  // private folder: refused rather than lost.
  if (!keep && !where.report.empty()) {
    std::fprintf(stderr,
                 "zaxbatchclean: --report does not work with --jobs without --run-dir yet: the workers' "
                 "report files would go with the private run folder (use --output-dir, or --run-dir DIR)\n");
    return 2;
  }
  // Without --run-dir the report files are the run's own, placed as a plain run places them: their
  // output folder is checked and prepared for the whole list before any worker starts, as a plain run
  // prepares it before its first document. With --run-dir they stay in the task folders.
  const bool place = !keep;
  ZAXBatchRunOutputs reports;
  std::string reason;
  if (place && !reports.Prepare(paths, where.outputDir, "", {}, reason)) {
    std::fprintf(stderr, "zaxbatchclean: %s\n", ZAXTerminalSafe(reason).c_str());
    return 2;
  }
  fs::path runDir = keep ? options.runDir : MakePrivateRunFolder();
  if (runDir.empty()) return 2;
  runDir = fs::absolute(runDir).lexically_normal();
  std::vector<std::string> common = WorkerArguments(argc, argv, place);
  if (place) common.insert(common.begin(), {"--output-dir", kWorkerReports});
  // Before the first worker starts, so that no signal meant for the run is missed (a worker inherits
  // the default actions through exec and catches the signals itself once its task folder is open).
  ZAXBatchCatchStopSignals();
  int status = 0;
  const std::vector<pid_t> pids = StartWorkers(common, runDir, workers, status);
  EarlyRemover remover(place ? kWorkerReports : "");
  const std::vector<int> codes = WaitForWorkers(pids, runDir, workers, documents, keep ? nullptr : &remover);
  if (ZAXBatchStopSignal() != 0) {
    remover.Wait();
    // The documents done before the stop keep their reports, as those of a stopped plain run do.
    if (place) (void)PlaceReports(runDir, workers, paths, codes, true, reports);
    return Stopped(runDir, keep, workers, documents);
  }
  PrintFailedWorkers(runDir, workers, codes);
  const bool placed = !place || PlaceReports(runDir, workers, paths, codes, false, reports);
  if (status == 0) status = ZAXBatchMergeRun(runDir.string(), outputs);
  if (!placed) status = 2;
  remover.Wait();
  if (!keep) RemoveRunFolder(runDir, workers);
  return status;
}
