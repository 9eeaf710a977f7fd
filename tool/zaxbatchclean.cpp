// zaxbatchclean: the batch check-and-clean tool. Documents are read, checked, cleaned and saved by
// the rule modules it loads (tool/ExportedHeaders/ZAXRuleModule.h), chosen by the file's extension.
//
//   zaxbatchclean [options] PATH...
//
// Modules are loaded from the folders of --module-path, then of ZAX_MODULE_PATH, then the folder
// installed beside the tool (ZAXModuleSearchFolders). Each PATH is a document or a folder (walked
// recursively; a file is kept when a loaded module claims its extension). For each document: a report
// named after its report file, the formats, the document, the documentation paths and the creation
// date are set; the active codes are built for the repository; the module's rules run; the check
// report is written (short with --quiet); with --clean the document is cleaned, the clean report
// written, the document stamped with MarkAfterRUX and saved by its module (the original kept as
// "<file>.bak" unless --no-backup).
//
// Exit status: 0 when no violation remains, 1 when some remain, 2 for a usage or input error (one line
// on standard error naming the file). A repository name that GetValidRepositoryName does not map and
// that is none of the catalogue's own names ("File", "TARVIN5", "TARVIN") is a usage error.
#include <sys/stat.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GUID.h"
#include "ZAXBatchCodes.h"
#include "ZAXBatchConfig.h"
#include "ZAXBatchIncremental.h"
#include "ZAXBatchInputs.h"
#include "ZAXBatchJobs.h"
#include "ZAXBatchJson.h"
#include "ZAXBatchMerge.h"
#include "ZAXBatchModules.h"
#include "ZAXBatchOutputs.h"
#include "ZAXBatchPipeline.h"
#include "ZAXBatchRun.h"
#include "ZAXBatchRunDir.h"
#include "ZAXBatchSafety.h"
#include "ZAXBatchSelect.h"
#include "ZAXBatchSummary.h"
#include "ZAXBatchTerminal.h"
#include "ZAXBatchWalk.h"
#include "ZAXCheckReport.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXModuleLoader.h"
#include "ZAXTextSafety.h"

namespace {

constexpr const char* kTool = "zaxbatchclean";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kTool, ZAXTerminalSafe(message).c_str());
  return 2;
}

// `text` with its control characters escaped, as printed on the terminal.
std::string Shown(const std::string& text) { return ZAXTerminalSafe(text); }

// The documents named by `inputs`, in command-line order, folders walked in name order (keeping the
// files that a module of `modules` claims). Answers 0, or 2 after printing the error.
int CollectDocuments(const std::vector<std::string>& inputs, const ZAXModuleLoader& modules,
                     std::vector<std::string>& documents) {
  const std::vector<ZAXBatchInputKind> kinds = ZAXBatchInputKinds(inputs);
  documents.reserve(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::string& input = inputs[i];
    if (kinds[i] == ZAXBatchInputKind::kMissing) {
      return UsageError("cannot read '" + input + "': no such file or folder");
    }
    if (kinds[i] != ZAXBatchInputKind::kFolder) {
      documents.push_back(input);  // named explicitly: a file no module claims is that document's error
      continue;
    }
    std::vector<std::string> found;
    const std::error_code error = ZAXBatchWalkFolder(
        input, [&](const std::string& path) { return modules.ModuleFor(path) != nullptr; }, found);
    if (error) return UsageError("cannot read folder '" + input + "': " + error.message());
    if (found.empty()) return UsageError("no document found in folder '" + input + "'");
    std::sort(found.begin(), found.end());
    documents.insert(documents.end(), found.begin(), found.end());
  }
  return 0;
}

// The run's document list into `documents`: with --document-list, read from that file when it exists
// (it must have been made from the same paths in the same folder), else walked (CollectDocuments) and
// written there as a new file (or, when another process wrote it first, read from it); without it,
// walked. Answers 0, or 2 after printing the error.
int ListDocuments(const ZAXBatchParallelOptions& options, const std::vector<std::string>& inputs,
                  const ZAXModuleLoader& modules, std::vector<std::string>& documents) {
  const std::string& file = options.documentList;
  if (file.empty()) return CollectDocuments(inputs, modules, documents);
  std::error_code failure;
  ZAXBatchDocumentList list;
  list.folder = std::filesystem::current_path(failure).string();
  if (failure) return UsageError("cannot read the current folder: " + failure.message());
  list.inputs = inputs;
  std::string reason;
  struct stat info;
  const bool exists = ::lstat(file.c_str(), &info) == 0;
  if (!exists && errno != ENOENT)
    return UsageError("cannot read document list '" + file + "': " + std::strerror(errno));
  if (!exists) {
    if (const int status = CollectDocuments(inputs, modules, list.documents); status != 0) return status;
    bool taken = false;
    if (ZAXBatchWriteDocumentList(file, list, reason, &taken)) {
      documents = std::move(list.documents);
      return 0;
    }
    // Another task of the run made it meanwhile: that one is the run's list. Any other failure
    // (a full disk, a folder that cannot be synced) is the run's error.
    if (!taken) return UsageError(reason);
  }
  ZAXBatchDocumentList made;
  if (!ZAXBatchReadDocumentList(file, made, reason)) return UsageError(reason);
  if (made.folder != list.folder || made.inputs != list.inputs)
    return UsageError("document list '" + file + "' was made from other paths or in another folder ('" +
                      made.folder + "'); give the paths it was made from, or a new list file");
  documents = std::move(made.documents);
  return 0;
}

// Loads the modules of the search folders into `modules` and prints the warnings about their rules.
// Answers 0, or 2 after printing the error.
int LoadModules(const ZAXBatchSettings& settings, const std::vector<std::string>& modulePaths,
                ZAXModuleLoader& modules) {
  for (const ZAXModuleFolder& folder :
       ZAXModuleSearchFolders(modulePaths, std::getenv("ZAX_MODULE_PATH"), ZAXModuleExecutablePath())) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder.path, error)) {
      if (folder.required) return UsageError("module folder '" + folder.path + "' is not a folder");
      continue;
    }
    std::string reason;
    if (!modules.LoadFolder(folder.path, reason)) return UsageError("cannot load " + reason);
  }
  for (const std::string& line : ZAXBatchModuleWarnings(settings, modules)) {
    std::fprintf(stderr, "%s: %s\n", kTool, line.c_str());
  }
  return 0;
}

void PrintConfig(const ZAXBatchSettings& settings) {
  std::printf("repository: %s\n", settings.repository.c_str());
  const char* list = std::getenv("CHECKREP_ERROR_LIST");
  if (list == nullptr) {
    std::printf("administrator's list: none\n");
  } else {
    int allBut = 0;
    ZAXListValZAXUnicodeString codes;
    GetAdminErrorList(allBut, codes);
    std::printf("administrator's list: %s (%s, %d codes)\n", list, allBut != 0 ? "all but" : "only",
                codes.Size());
  }
  std::string severities;
  for (int s : settings.severities) severities += (severities.empty() ? "" : ",") + std::to_string(s);
  std::printf("authorised severities: %s\n", severities.empty() ? "all" : severities.c_str());
  std::printf("repair only: %s\n", settings.repairOnly ? "yes" : "no");
  const std::vector<std::string> codes = ZAXBatchActiveCodes(settings);
  std::printf("active codes (%zu):", codes.size());
  for (const std::string& code : codes) std::printf(" %s", code.c_str());
  std::printf("\n");
  ZAXBatchPrintModules(settings, *settings.modules);
}

// Prints the versions of the tool, the library and each loaded rule module.
void PrintVersions(const ZAXModuleLoader& modules) {
  std::printf("zaxbatchclean %s\n", ZAX_BATCH_TOOL_VERSION);
  std::printf("ZAXClnBase %s\n", ZAX_CLNBASE_VERSION);
  for (const ZAXLoadedModule& module : modules.Modules()) {
    const char* version = module.description->version;
    std::printf("module %s %s\n", module.description->name, version != nullptr ? version : "");
  }
}

// The texts of the rules that the loaded rule modules implement (the first module of a code wins).
std::vector<ZAXBatchRuleText> RuleTexts(const ZAXModuleLoader& modules) {
  std::vector<ZAXBatchRuleText> texts;
  for (const ZAXLoadedModule& module : modules.Modules()) {
    const ZAXRuleModule& d = *module.description;
    for (int i = 0; i < d.ruleCount; ++i) {
      const ZAXRuleModuleRule& rule = d.rules[i];
      bool known = false;
      for (const ZAXBatchRuleText& t : texts) known = known || t.code == rule.code;
      if (known) continue;
      texts.push_back(ZAXBatchRuleText{rule.code, rule.title != nullptr ? rule.title : "",
                                       rule.description != nullptr ? rule.description : "", rule.fixable != 0,
                                       d.name});
    }
  }
  return texts;
}

// The rules of a run's SARIF log: the active codes that a loaded module implements, then any other code
// that a result names, in catalogue order.
std::vector<std::string> SarifRuleCodes(const ZAXBatchSettings& settings,
                                        const std::vector<ZAXBatchRuleText>& texts,
                                        const std::vector<ZAXBatchDocumentResult>& results) {
  std::vector<std::string> codes;
  for (const std::string& code : ZAXBatchActiveCodes(settings)) {
    bool wanted = false;
    for (const ZAXBatchRuleText& t : texts) wanted = wanted || t.code == code;
    for (const ZAXBatchDocumentResult& r : results) {
      for (const ZAXBatchViolation& v : r.violations) wanted = wanted || v.code == code;
    }
    if (wanted) codes.push_back(code);
  }
  return codes;
}

// The options that choose and explain codes: --select, --ignore, --allow-unknown-codes, --list-codes
// with its filters, --explain.
struct SelectionOptions {
  std::vector<std::string> select;
  std::vector<std::string> ignore;
  bool allowUnknown = false;
  bool listCodes = false;
  ZAXBatchCodeFilter filter;
  std::string explain;
};

void AddSelectionOptions(CLI::App& app, SelectionOptions& options) {
  app.add_option("--select", options.select, "Check only these codes or code prefixes (OBM, OBM_1; commas)")
      ->delimiter(',');
  app.add_option("--ignore", options.ignore, "Do not check these codes or code prefixes (commas)")
      ->delimiter(',');
  app.add_flag(
      "--allow-unknown-codes", options.allowUnknown,
      "Accept unknown or invalid codes in the administrator's list (the library then checks every code)");
  app.add_flag("--list-codes", options.listCodes, "Print the error-code catalogue and exit");
  app.add_option("--domain", options.filter.domains, "With --list-codes: only these domains (commas)")
      ->delimiter(',');
  app.add_option("--tag", options.filter.tags,
                 "With --list-codes: only codes with one of these tags (commas)")
      ->delimiter(',');
  app.add_option("--explain", options.explain, "Print what the tool knows of one code and exit");
}

// Checks the user's codes against the catalogue and the repository and fills the settings' selection.
// Answers 0, or 2 after printing the error.
int ResolveSelection(const SelectionOptions& options, ZAXBatchSettings& settings) {
  std::string error;
  const char* list = std::getenv("CHECKREP_ERROR_LIST");
  if (list != nullptr && *list != '\0' && !options.allowUnknown &&
      !ZAXBatchCheckAdminList(list, settings.repository, error)) {
    return UsageError(error + " (or pass --allow-unknown-codes)");
  }
  settings.hasSelection = !options.select.empty();
  if (settings.hasSelection &&
      !ZAXBatchExpandCodes(options.select, settings.repository, settings.selected, error))
    return UsageError("--select: " + error);
  if (!ZAXBatchExpandCodes(options.ignore, settings.repository, settings.ignored, error))
    return UsageError("--ignore: " + error);
  return 0;
}

// The documentation link of `code` under the run's settings.
std::string LinkOf(const ZAXBatchSettings& settings, const std::string& code) {
  ZAXCheckReport report(nullptr, 1, 0);
  report.SetDocPath(ZAXUnicodeString(settings.basicDocPath), ZAXUnicodeString(settings.docPath));
  return report.GetAbsoluteErrorLink(ZAXUnicodeString(code)).ConvertToChar();
}

// The options of what the tool prints and of what it keeps between runs: --verbose (--quiet is the
// settings'), --baseline, --update-baseline, --cache, --time-limit.
struct LaterRunOptions {
  bool verbose = false;
  std::string baseline;
  bool updateBaseline = false;
  std::string cache;
};

void AddLaterRunOptions(CLI::App& app, CLI::Option* quiet, LaterRunOptions& options,
                        ZAXBatchSettings& settings) {
  app.add_flag("-v,--verbose", options.verbose,
               "Also print the library's own check and clean reports of each document")
      ->excludes(quiet);
  app.add_option("--baseline", options.baseline,
                 "Baseline file: recorded when missing, else only findings not in it are reported");
  app.add_flag("--update-baseline", options.updateBaseline,
               "With --baseline: record the run's findings anew");
  app.add_option(
      "--cache", options.cache,
      "Cache folder: an unchanged document (content, configuration, modules) is not checked again");
  settings.timeLimitSeconds = 300;
  app.add_option(
         "--time-limit", settings.timeLimitSeconds,
         "Time limit of one document's load, check or save in seconds, handed to the modules (0: none)")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
}

// The text of the administrator's list in use ("" when none or unreadable).
std::string AdminListText() {
  const char* list = std::getenv("CHECKREP_ERROR_LIST");
  if (list == nullptr || *list == '\0') return "";
  std::ifstream in(list, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Opens the cache and reads the baseline that `options` name into `cache` and `baseline`, and points
// `run` at them. `recordBaseline` is set when the run records the baseline instead of filtering by it.
// Answers 0, or 2 after printing the error.
int PrepareLaterRuns(const LaterRunOptions& options, const ZAXBatchSettings& settings,
                     const std::vector<std::string>& documents, std::unique_ptr<ZAXBatchCache>& cache,
                     ZAXBatchBaseline& baseline, bool& recordBaseline, ZAXBatchIncremental& run) {
  if (!options.cache.empty()) {
    cache = std::make_unique<ZAXBatchCache>(
        options.cache, ZAXBatchCacheRunKey(settings, AdminListText(), settings.modules->Modules(),
                                           std::string(ZAX_BATCH_TOOL_VERSION) + "/" + ZAX_CLNBASE_VERSION));
    std::string error;
    if (!cache->Open(error)) return UsageError(error);
    run.cache = cache.get();
  }
  if (options.baseline.empty()) {
    if (options.updateBaseline) return UsageError("--update-baseline needs --baseline FILE");
    return 0;
  }
  for (const std::string& document : documents) {
    std::error_code error;
    if (std::filesystem::equivalent(document, options.baseline, error))
      return UsageError("--baseline '" + options.baseline + "' is a document of the run");
  }
  std::string error;
  const ZAXBatchBaselineState state = ZAXBatchBaselineRead(options.baseline, baseline, error);
  if (state == ZAXBatchBaselineState::kBroken && !options.updateBaseline)
    return UsageError(error + " (pass --update-baseline to record it anew)");
  recordBaseline = options.updateBaseline || state == ZAXBatchBaselineState::kMissing;
  if (!recordBaseline) run.baseline = &baseline;
  return 0;
}

// "1 finding", "2 findings".
std::string Counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The summary's lines of the baseline and the cache, when the run has them.
void PrintLaterRunCounts(const ZAXBatchIncremental& run, const LaterRunOptions& options) {
  if (run.baseline != nullptr) {
    std::printf("baselined: %s (in %s)\n", Counted(run.baselined, "finding", "findings").c_str(),
                options.baseline.c_str());
  }
  if (run.cache != nullptr) std::printf("cached: %s\n", Counted(run.cached, "document", "documents").c_str());
}

// Where the per-document loop prints and what it counts. The main thread processes the documents
// (claim, load, check, clean, save: PrepareOne); the writer stage (ZAXBatchOrderedStage) writes each
// one's report and prints its lines, in document order (FinishOne). `outputs` is shared: the main
// thread reads the reports' paths, the stage writes the reports; the counters below are the stage's.
struct DocumentLoop {
  ZAXBatchTask& task;  // the (possibly sharded) task: resumed documents, records
  ZAXBatchRunOutputs& outputs;
  ZAXBatchIncremental& run;
  ZAXBatchVerbosity verbosity;
  bool print;                         // the documents' lines go to standard output (not with --format json)
  bool colour;                        // standard output is a terminal and NO_COLOR is not set
  bool inputError;                    // a document could not be read, claimed, saved or reported
  int stdoutError;                    // the reason of the first failed write to standard output; 0: none
  ZAXBatchSettings documentSettings;  // the run's settings with the report of the current document
  bool keepDetails;                   // a later output (HTML, JSON, SARIF, baseline) reads every finding
  // Every job runs on the main thread (the stage is not threaded): what no later output reads is freed
  // where it lies (ZAXBatchReleaseDetails) instead of being moved into the job first.
  bool inStep = false;
};

// One document on its way from the main thread to the writer stage.
struct DocumentJob {
  enum Kind {
    kRefused,    // not claimed for the clean: `why` says why
    kResumed,    // done by an earlier attempt of the task: nothing printed, nothing written
    kProcessed,  // processed in this run
  };
  Kind kind = kProcessed;
  std::size_t index = 0;
  const std::string* path = nullptr;    // as the run lists it (the run's list outlives every job)
  std::vector<std::string> claimNotes;  // leftovers of an interrupted save removed or kept
  std::string why;
  std::vector<std::string> notes;  // the incremental run's notes
  ZAXBatchDocumentResult result;
  // The report texts once written and printed, freed with the job (on the main thread, which made them).
  std::string spentCheck, spentClean, spentDiff;
  ZAXBatchDocumentResult spentDetails;  // what no later output reads (ZAXBatchDropDetails), freed likewise
};

// The main thread's part of document `index` of the run, `path`: claims it for a clean, then
// processes it (through the cache and the baseline of `loop.run`). Prints nothing.
DocumentJob PrepareOne(const ZAXBatchSettings& settings, std::size_t index, std::size_t position,
                       const std::string& path, DocumentLoop& loop) {
  DocumentJob job;
  job.index = index;
  job.path = &path;
  ZAXDocumentLock lock;  // held while the document is cleaned
  const bool claimed = !settings.clean || settings.diff ||
                       ZAXBatchClaimDocument(path, settings.allowHardLinks, lock, job.why, job.claimNotes);
  if (!claimed) {
    job.kind = DocumentJob::kRefused;
    job.result.path = path;
    job.result.error = job.why;
    return job;
  }
  if (loop.task.Resumed(position, path, job.result)) {
    job.kind = DocumentJob::kResumed;
    return job;
  }
  // A report of its own is written by the tool (FinishOne), the shared --report file by the library.
  ZAXBatchSettings& documentSettings = loop.documentSettings;
  const bool shared = loop.outputs.SharedReport();
  documentSettings.reportFile =
      shared ? loop.outputs.ReportWritePath(index) : loop.outputs.ReportFinalPath(index);
  documentSettings.callerWritesReport = !shared;
  job.result = ZAXBatchProcessIncremental(documentSettings, path, loop.run, job.notes,
                                          [&loop, position](const ZAXBatchSettings& s, const std::string& p) {
                                            return loop.task.Process(s, position, p);
                                          });
  job.result.reportFile = loop.outputs.ReportFinalPath(index);
  return job;
}

// Prints the lines of processed `job` and its notes and errors.
void PrintProcessed(const ZAXBatchSettings& settings, const DocumentJob& job, ZAXBatchProgress& progress,
                    DocumentLoop& loop) {
  const ZAXBatchDocumentResult& result = job.result;
  progress.Clear();
  for (const std::string& note : job.notes) std::fprintf(stderr, "%s: %s\n", kTool, Shown(note).c_str());
  if (!result.error.empty()) {
    std::fprintf(stderr, "%s: cannot read '%s': %s\n", kTool, Shown(*job.path).c_str(),
                 Shown(result.error).c_str());
    loop.inputError = true;
    return;
  }
  const std::string counts = ZAXBatchCountsLine(ZAXBatchTotalsOf(result));
  if (loop.print) {
    std::fputs(ZAXBatchDocumentText(result, counts, loop.verbosity, loop.colour).c_str(), stdout);
    // The diff ends with a line of its own: the next document's violation lines follow it.
    if (settings.diff) {
      const std::string shown = Shown(*job.path);
      std::printf("==== Diff of %s (nothing saved)\n%s==== End of the diff of %s\n", shown.c_str(),
                  Shown(result.diffText).c_str(), shown.c_str());
    }
  }
  if (!result.saveError.empty()) {
    std::fprintf(stderr, "%s: cannot save '%s': %s\n", kTool, Shown(*job.path).c_str(),
                 Shown(result.saveError).c_str());
    loop.inputError = true;
  }
  if (!result.saveNote.empty()) std::fprintf(stderr, "%s: %s\n", kTool, Shown(result.saveNote).c_str());
  progress.Done(static_cast<int>(job.index) + 1, *job.path, counts);
}

// The writer stage's part of `job`: prints its lines, notes and errors, writes its report. Leaves its
// result in job.result, without the report texts, for the caller to move into the run's results.
void FinishOne(const ZAXBatchSettings& settings, DocumentJob& job, ZAXBatchProgress& progress,
               DocumentLoop& loop) {
  for (const std::string& note : job.claimNotes) {
    progress.Clear();
    std::fprintf(stderr, "%s: %s\n", kTool, Shown(note).c_str());
  }
  ZAXBatchDocumentResult& result = job.result;
  if (job.kind == DocumentJob::kRefused) {
    progress.Clear();
    std::fprintf(stderr, "%s: cannot clean '%s': %s\n", kTool, Shown(*job.path).c_str(),
                 Shown(job.why).c_str());
    loop.inputError = true;
    return;
  }
  if (job.kind == DocumentJob::kResumed) return;
  PrintProcessed(settings, job, progress, loop);
  // The library appends the check text to the shared report file (write errors unreported): a shorter
  // file was cut. A cached document has no report in this run: its uncommitted file goes with the outputs.
  // The report text depends on the run's settings only (clean, quiet), not on the document's report file.
  std::string why;
  if (!result.fromCache && loop.outputs.SharedReport()) {
    loop.outputs.FinishSharedReport(result.error.empty() ? result.checkText.size() : 0);
  } else if (std::string_view parts[4];
             !result.fromCache &&
             !loop.outputs.WriteReportParts(job.index, parts,
                                            ZAXBatchReportFileParts(settings, result, parts), why)) {
    std::fprintf(stderr, "%s: %s\n", kTool, Shown(why).c_str());
    loop.inputError = true;
  }
  if (std::fflush(stdout) != 0 && loop.stdoutError == 0) loop.stdoutError = errno;
  // The report texts went to the report file and the terminal; the run's later outputs (summary, JSON,
  // SARIF, HTML) read the findings only, so a large run does not keep every report in memory.
  job.spentCheck = std::move(result.checkText);
  job.spentClean = std::move(result.cleanText);
  job.spentDiff = std::move(result.diffText);
  result.checkText.clear();  // a moved-from string is valid but unspecified: these are the empty ones
  result.cleanText.clear();
  result.diffText.clear();
  if (loop.keepDetails) return;
  if (loop.inStep) {
    ZAXBatchReleaseDetails(result);
  } else {
    ZAXBatchDropDetails(result, job.spentDetails);
  }
}

// How many processed documents may wait for the writer stage (enough to ride over a slow report write,
// few enough that their report texts take little memory), how many wake it, and how long the lines of
// a finished document may wait for a batch (a slow next document) before they are printed.
constexpr std::size_t kDocumentsInFlight = 64;
constexpr std::size_t kDocumentsPerWake = 32;
constexpr std::chrono::milliseconds kLinesLatency{20};

// Processes `paths` in order (PrepareOne), writing each one's report and printing its lines on the
// writer stage (FinishOne) while the next one is processed, showing the progress on standard error.
// Answers the results, without what no later output reads unless `keepDetails` (ZAXBatchDropDetails);
// sets `inputError` and `stdoutError` (see DocumentLoop).
std::vector<ZAXBatchDocumentResult> ProcessAll(const ZAXBatchSettings& settings,
                                               const std::vector<std::string>& paths,
                                               const std::vector<std::size_t>& positions, ZAXBatchTask& task,
                                               ZAXBatchRunOutputs& outputs, ZAXBatchIncremental& run,
                                               ZAXBatchVerbosity verbosity, bool print, bool keepDetails,
                                               bool& inputError, int& stdoutError) {
  DocumentLoop loop{task,     outputs,
                    run,      verbosity,
                    print,    ZAXBatchWantColour(isatty(STDOUT_FILENO) != 0, std::getenv("NO_COLOR")),
                    false,    0,
                    settings, keepDetails};
  std::vector<ZAXBatchDocumentResult> results;
  results.reserve(paths.size());  // grown once: a large run would move every result several times
  const bool live = isatty(STDERR_FILENO) != 0;
  ZAXBatchProgress progress(stderr, live, static_cast<int>(paths.size()));
  {
    // The stage owns `progress`, `results` and the loop's counters until it is drained. A live line
    // hands it two jobs a document (the Begin, then the lines). With a run folder the jobs run on this
    // thread: a document's record is written as ZAXBatchProcess returns, and a kill must leave at most
    // one recorded document whose lines were not printed; waiting for the stage before each record
    // cost more than the overlap saved (a thread wake-up for every document). A run that saves
    // documents also writes in step: a kill must not leave saved documents whose clean reports (what
    // was corrected) were never written, which a later run could not tell again.
    const std::size_t jobsPerDocument = live ? 2 : 1;
    ZAXBatchOrderedStage stage(
        kDocumentsInFlight * jobsPerDocument, kDocumentsPerWake * jobsPerDocument, kLinesLatency,
        paths.size() > 1 && task.Folder().empty() && !settings.clean &&
            ZAXBatchOverlapAllowed(std::getenv("ZAX_TRACE"), std::getenv("CheckRepresentationTestedRule"),
                                   std::getenv("QRB_UTK_OUT"), ZAXBatchUsableCpus()));
    loop.inStep = !stage.Threaded();
    // A task with a run folder stops between documents when asked to (ZAXBatchCatchStopSignals).
    for (std::size_t i = 0; i < paths.size() && ZAXBatchStopSignal() == 0; ++i) {
      if (!stage.Threaded()) {  // in step: the job goes straight from one part to the other
        if (live) progress.Begin(static_cast<int>(i) + 1, paths[i]);
        DocumentJob job = PrepareOne(settings, i, positions[i], paths[i], loop);
        FinishOne(settings, job, progress, loop);
        results.push_back(std::move(job.result));
        continue;
      }
      if (live) stage.Push([&progress, &paths, i] { progress.Begin(static_cast<int>(i) + 1, paths[i]); });
      auto job = std::make_shared<DocumentJob>(PrepareOne(settings, i, positions[i], paths[i], loop));
      stage.Push([&settings, &progress, &loop, &results, job] {
        FinishOne(settings, *job, progress, loop);
        results.push_back(std::move(job->result));
      });
    }
    stage.Drain();
  }
  progress.Finish();
  inputError = inputError || loop.inputError;
  stdoutError = loop.stdoutError;
  return results;
}

// Everything the command line gives: the run's settings and the options around them.
struct CommandLine {
  ZAXBatchSettings settings;
  ZAXBatchParallelOptions parallel;
  std::vector<std::string> inputs;
  std::string sarifFile;
  std::string htmlFile;
  std::string jsonFile;
  std::string outputDir;
  std::string format = "text";
  bool printConfig = false;
  bool noBackup = false;
  bool showVersion = false;
  std::vector<std::string> modulePaths;
  SelectionOptions selection;
  LaterRunOptions later;
  bool JsonOut() const { return format == "json"; }
};

// The options of the documents, the modules and the reports, in the order --help and --print-config
// list them.
CLI::Option* AddRunOptions(CLI::App& app, CommandLine& cl) {
  ZAXBatchSettings& settings = cl.settings;
  app.add_option("paths", cl.inputs, "Documents and folders (walked recursively; files kept by extension)");
  app.add_option("--module-path", cl.modulePaths, "Folder of rule modules, searched first (repeatable)")
      ->allow_extra_args(false);
  app.add_option("--module-option", settings.moduleOptions,
                 "KEY=VALUE option handed to the modules (repeatable)")
      ->allow_extra_args(false);
  app.add_flag("--clean", settings.clean, "Repair, write the clean report, stamp and save each document");
  CLI::Option* quiet = app.add_flag(
      "-q,--quiet", settings.quiet,
      "Print only the violations and the summary; short report files (date line and synthetic report)");
  app.add_option("--repository", settings.repository, "Repository of the active codes (default File)");
  app.add_option("--severity", settings.severities,
                 "Authorised severity, 0 to 3 (repeat or separate by commas)")
      ->delimiter(',')
      ->allow_extra_args(false)
      ->check(CLI::Range(0, 3));
  app.add_flag("--repair-only", settings.repairOnly, "Register only the violations that a clean can repair");
  app.add_option("--admin-list", settings.adminList,
                 "Administrator's error-list file (sets CHECKREP_ERROR_LIST)");
  app.add_option("--report", settings.reportFile,
                 "Report file of every document (default <document>.report.txt)");
  app.add_option("--html", cl.htmlFile, "Write every document's HTML report into one page");
  app.add_option("--sarif", cl.sarifFile, "Write a SARIF 2.1.0 log of the violations");
  app.add_option("--creation-date", settings.creationDate,
                 "Text of the reports' date lines (default: today)");
  app.add_option("--doc-path", settings.docPath, "Documentation page of the error codes");
  app.add_option("--basic-doc-path", settings.basicDocPath, "Documentation page of the code 'Basic'");
  app.add_flag("--no-backup", cl.noBackup, "Do not keep the original as <file>.bak when saving");
  app.add_flag("--diff", settings.diff,
               "Dry run: show what --clean would change as a unified diff, change nothing");
  app.add_flag("--allow-hard-links", settings.allowHardLinks,
               "Clean a document that has other hard links (they keep the original)");
  app.add_option("--output-dir", cl.outputDir,
                 "Folder of the report files (default: a new zaxbatchclean-out/<date-time>-<pid>)");
  return quiet;
}

// The options of the run's outputs and of the information commands, then the others' groups.
void AddOutputOptions(CLI::App& app, CommandLine& cl, CLI::Option* quiet) {
  app.add_flag("--print-config", cl.printConfig, "Print the effective configuration and exit");
  AddSelectionOptions(app, cl.selection);
  app.add_option("--format", cl.format,
                 "Standard output: text (reports and summary) or json (the JSON result only)")
      ->check(CLI::IsMember({"text", "json"}));
  app.add_option("--json", cl.jsonFile, "Write the JSON result of the run (schema zaxbatchclean-result 1)");
  app.add_flag("--version", cl.showVersion,
               "Print the versions of the tool, the library and the rule modules");
  AddLaterRunOptions(app, quiet, cl.later, cl.settings);
  ZAXBatchAddConfigOption(app);
  ZAXBatchAddParallelOptions(app, cl.parallel);
  app.footer(
      "Exit status: 0 no violation remains, 1 some remain, 2 usage or input error, a document not\n"
      "processed or not saved (locked by another run, hard links, write failure) or an output not written.\n"
      "A saved document keeps its first backup <file>.bak; later ones are <file>.bak.1, .2, ...\n"
      "zaxbatchclean merge DIR: merges the run folder of a sharded run (see merge --help).\n"
      "SARIF levels: severity 0 note, 1 warning, 2 and 3 error.");
}

// Normalises the repository, hands the administrator's list to the library and loads the modules.
// Answers 0, or 2 after printing the error.
int SetUp(CommandLine& cl, ZAXModuleLoader& modules) {
  ZAXBatchSettings& settings = cl.settings;
  settings.backup = !cl.noBackup;
  settings.clean = settings.clean || settings.diff;
  settings.html = !cl.htmlFile.empty();
  ZAXUnicodeString repository(settings.repository);
  if (FAILED(GetValidRepositoryName(repository)) && repository != "TARVIN5" && repository != "TARVIN") {
    return UsageError("unknown repository '" + settings.repository +
                      "' (known: File, ORVEX, PLM1, IPD, TST, TARVIN5, TARVIN)");
  }
  settings.repository = repository.ConvertToChar();
  if (!settings.adminList.empty()) {
    std::FILE* file = std::fopen(settings.adminList.c_str(), "r");
    if (file == nullptr)
      return UsageError("cannot read '" + settings.adminList + "': " + std::strerror(errno));
    std::fclose(file);
    setenv("CHECKREP_ERROR_LIST", settings.adminList.c_str(), 1);
  }
  SetRUXMode(1);
  settings.modules = &modules;
  return LoadModules(settings, cl.modulePaths, modules);
}

// Runs the command that only informs (--version, --list-codes, --explain, --print-config) and checks
// the code selection. Answers the exit status when the tool is done, or -1 when the run goes on.
int InformationCommand(const CLI::App& app, int argc, char** argv, CommandLine& cl,
                       const ZAXModuleLoader& modules) {
  SelectionOptions& selection = cl.selection;
  if (cl.showVersion) {
    PrintVersions(modules);
    return 0;
  }
  if (selection.listCodes) {
    selection.filter.severities = cl.settings.severities;
    ZAXBatchListCodes(selection.filter, RuleTexts(modules), stdout);
    return 0;
  }
  if (!selection.explain.empty()) {
    if (!ZAXBatchExplainCode(selection.explain, LinkOf(cl.settings, selection.explain), RuleTexts(modules),
                             stdout))
      return UsageError("unknown code '" + selection.explain + "' (see --list-codes)");
    return 0;
  }
  if (const int status = ResolveSelection(selection, cl.settings); status != 0) return status;
  if (!cl.printConfig) return -1;
  PrintConfig(cl.settings);
  const std::string file = ZAXBatchConfigFileRead(app);
  std::printf("configuration file: %s\n", file.empty() ? "none" : file.c_str());
  std::printf("where each value came from:\n");
  for (const ZAXBatchConfigEntry& entry : ZAXBatchConfigEntries(app, argc, argv)) {
    std::printf("  %s = %s (%s)\n", entry.name.c_str(), entry.value.empty() ? "-" : entry.value.c_str(),
                entry.source.c_str());
  }
  return 0;
}

// Checks the options that exclude each other. Answers 0, or 2 after printing the error.
int CheckCombinations(const CommandLine& cl) {
  if (cl.inputs.empty()) return UsageError("no document given (see --help)");
  const ZAXBatchParallelOptions& parallel = cl.parallel;
  if ((!cl.later.cache.empty() || !cl.later.baseline.empty()) &&
      (parallel.jobs > 0 || !parallel.shard.empty() || !parallel.runDir.empty()))
    return UsageError(
        "--cache and --baseline do not work with --jobs, --shard or --run-dir yet: the per-document records "
        "do not say which results came from the cache or which findings the baseline left out, so the merge "
        "could not give the run's counts, and a baseline is recorded from the whole run's findings, which no "
        "task has");
  if (parallel.jobs > 0 && !parallel.shard.empty())
    return UsageError("--jobs and --shard exclude each other");
  if (parallel.listOnly && parallel.documentList.empty())
    return UsageError("--list-only needs --document-list");
  return 0;
}

// Writes `text` as the whole output `index` of `outputs`; false after printing the error.
bool WriteOutput(ZAXBatchRunOutputs& outputs, std::size_t index, const std::string& text) {
  std::string reason;
  if (outputs.WriteWhole(index, text, reason)) return true;
  UsageError(reason);
  return false;
}

// Writes the run's whole outputs (HTML, JSON, SARIF, baseline) and prints the JSON result with
// --format json. Answers false when one could not be written (each error printed).
bool WriteRunOutputs(const CommandLine& cl, const ZAXModuleLoader& modules, ZAXBatchRunOutputs& outputs,
                     const std::vector<ZAXBatchDocumentResult>& results,
                     const ZAXBatchIncremental& incremental, bool recordBaseline, int status) {
  std::string reason;
  bool written = outputs.Finish(reason) || (UsageError(reason), false);
  if (!cl.htmlFile.empty())
    written = WriteOutput(outputs, 0, ZAXValidUtf8(ZAXBatchHtmlPage(results, cl.settings))) && written;
  if (cl.JsonOut() || !cl.jsonFile.empty()) {
    const std::string json = ZAXBatchJsonResult(
        results, cl.settings, status, ZAXBatchJsonExtras{incremental.baselined, incremental.cached});
    if (cl.JsonOut()) std::fputs(json.c_str(), stdout);
    if (!cl.jsonFile.empty()) written = WriteOutput(outputs, 2, json) && written;
  }
  if (!cl.sarifFile.empty()) {
    const std::vector<ZAXBatchRuleText> texts = RuleTexts(modules);
    const std::string log = ZAXBatchSarif(results, SarifRuleCodes(cl.settings, texts, results), texts,
                                          cl.settings, written ? status : 2);
    written = WriteOutput(outputs, 1, log) && written;
  }
  if (recordBaseline) {
    int recorded = 0;
    const std::string text = ZAXBatchBaselineText(results, &recorded);
    if (!WriteOutput(outputs, 3, text)) return false;
    if (!cl.JsonOut()) {
      std::printf("baseline: %s recorded in %s\n", Counted(recorded, "finding", "findings").c_str(),
                  Shown(cl.later.baseline).c_str());
    }
  }
  return written;
}

// The status of the run once standard output is flushed: `status`, or 2 (with a message) when a
// write to standard output failed (`stdoutError`, the reason of the first failed write, or 0).
int FlushedStatus(int status, int stdoutError) {
  if (std::fflush(stdout) != 0 && stdoutError == 0) stdoutError = errno;
  if (stdoutError == 0 && std::ferror(stdout) != 0) stdoutError = EIO;
  if (stdoutError == 0) return status;
  UsageError(std::string("cannot write standard output: ") + std::strerror(stdoutError));
  return 2;
}

// Whether an output written after the documents reads every finding's details (WriteRunOutputs).
bool KeepsDetails(const CommandLine& cl, bool recordBaseline) {
  return !cl.htmlFile.empty() || cl.JsonOut() || !cl.jsonFile.empty() || !cl.sarifFile.empty() ||
         recordBaseline;
}

// Whether the output folder this run makes is made under an unfinished name and published at the end
// (ZAXBatchRunOutputs::Prepare): for a run that changes no document, outside a task's run folder
// (whose reports a resumed task finds under their final names). A run that saves documents keeps the
// report of each saved document under its final name as soon as it is written.
bool UnfinishedOutputFolder(const CommandLine& cl) {
  return cl.parallel.runDir.empty() && (!cl.settings.clean || cl.settings.diff);
}

// Checks (and cleans) this process's documents and writes the run's outputs. Answers the exit status.
int RunDocuments(int argc, char** argv, CommandLine& cl, ZAXModuleLoader& modules) {
  ZAXBatchSettings& settings = cl.settings;
  if (modules.Modules().empty()) return UsageError("no rule module found (see --module-path)");
  if (cl.parallel.listOnly) {  // the list alone, made before a sharded run's tasks start
    std::vector<std::string> all;
    if (const int status = ListDocuments(cl.parallel, cl.inputs, modules, all); status != 0) return status;
    std::printf("%zu documents in '%s'\n", all.size(), cl.parallel.documentList.c_str());
    return 0;
  }
  ZAXBatchTask task;
  std::string reason;
  if (cl.parallel.jobs == 0 &&
      !task.Open(cl.parallel, settings, cl.sarifFile, cl.htmlFile, cl.jsonFile, cl.outputDir, reason)) {
    return UsageError(reason);
  }
  std::vector<std::string> all;
  if (const int status = ListDocuments(cl.parallel, cl.inputs, modules, all); status != 0) return status;
  if (cl.parallel.jobs > 0) {
    return ZAXBatchRunJobs(argc, argv, cl.parallel, all,
                           ZAXBatchMergeOutputs{"", cl.sarifFile, cl.jsonFile, cl.htmlFile, cl.JsonOut()});
  }
  const std::vector<std::size_t> positions = task.Select(all.size());  // this task's part of the list
  if (!task.RecordsFitTheList(all, reason)) return UsageError(reason);
  std::vector<std::string> paths;
  for (std::size_t p : positions) paths.push_back(all[p]);
  ZAXBatchIncremental incremental;
  std::unique_ptr<ZAXBatchCache> cache;
  ZAXBatchBaseline baseline;
  bool recordBaseline = false;
  if (const int status =
          PrepareLaterRuns(cl.later, settings, paths, cache, baseline, recordBaseline, incremental);
      status != 0)
    return status;
  ZAXBatchRunOutputs outputs;  // every output checked and prepared before the first document is read
  if (!outputs.Prepare(paths, cl.outputDir, settings.reportFile,
                       {{"--html", cl.htmlFile},
                        {"--sarif", cl.sarifFile},
                        {"--json", cl.jsonFile},
                        {"--baseline", recordBaseline ? cl.later.baseline : ""}},
                       reason, UnfinishedOutputFolder(cl)))
    return UsageError(reason);
  const ZAXBatchVerbosity verbosity = cl.later.verbose ? ZAXBatchVerbosity::kVerbose
                                      : settings.quiet ? ZAXBatchVerbosity::kQuiet
                                                       : ZAXBatchVerbosity::kDefault;
  bool inputError = false;
  int stdoutError = 0;  // the reason of the first failed write to standard output
  std::vector<ZAXBatchDocumentResult> results =
      ProcessAll(settings, paths, positions, task, outputs, incremental, verbosity, !cl.JsonOut(),
                 KeepsDetails(cl, recordBaseline), inputError, stdoutError);
  if (ZAXBatchStopSignal() != 0) return task.Stopped(results.size(), paths.size());
  if (!cl.JsonOut()) {
    ZAXBatchPrintSummary(stdout, results);
    PrintLaterRunCounts(incremental, cl.later);
  }
  if (ZAXBatchRunStatus(results) == 2) inputError = true;  // also a resumed document's error
  int remaining = 0;
  for (const ZAXBatchDocumentResult& r : results) remaining += r.remaining;
  int status = inputError ? 2 : (remaining > 0 ? 1 : 0);
  if (!task.Finish(settings, RuleTexts(modules), all.size(), status, reason)) {
    UsageError(reason);
    status = 2;
  }
  if (!WriteRunOutputs(cl, modules, outputs, results, incremental, recordBaseline, status)) status = 2;
  return FlushedStatus(status, stdoutError);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "merge") == 0) return ZAXBatchMergeMain(argc - 1, argv + 1);
  CommandLine cl;
  CLI::App app{"Checks documents with the rules of the rule modules and, with --clean, repairs them.", kTool};
  AddOutputOptions(app, cl, AddRunOptions(app, cl));
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::printf("%s", app.help().c_str());
    return 0;
  } catch (const CLI::ParseError& error) {
    return UsageError(std::string(error.what()) + " (see --help)");
  }
  ZAXModuleLoader modules;
  if (const int status = SetUp(cl, modules); status != 0) return status;
  if (const int status = InformationCommand(app, argc, argv, cl, modules); status >= 0) return status;
  if (const int status = CheckCombinations(cl); status != 0) return status;
  const int status = RunDocuments(argc, argv, cl, modules);
  ZAXBatchRaiseStopSignal();  // a stopped task or --jobs run ends by its signal, once its files are closed
  return status;
}
