// zaxbatchclean: the batch check-and-clean tool of the sample documents.
//
//   zaxbatchclean [options] PATH...
//
// Each PATH is a document or a folder (walked recursively; a file is kept when IsFileValid accepts
// its name). For each document: a report named after its report file, the formats, the document, the
// documentation paths and the creation date are set; the active codes are built for the repository;
// the example rules run; the check report is written (short with --quiet); with --clean the document
// is cleaned, the clean report written, the document stamped with MarkAfterRUX and saved (the
// original kept as "<file>.bak" unless --no-backup).
//
// Exit status: 0 when no violation remains, 1 when some remain, 2 for a usage or input error (one line
// on standard error naming the file). A repository name that GetValidRepositoryName does not map and
// that is none of the catalogue's own names ("File", "TARVIN5", "TARVIN") is a usage error.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "GUID.h"
#include "ZAXBatchJobs.h"
#include "ZAXBatchMerge.h"
#include "ZAXBatchOutputs.h"
#include "ZAXBatchRun.h"
#include "ZAXBatchRunDir.h"
#include "ZAXBatchSummary.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXExampleRules.h"

namespace {

constexpr const char* kTool = "zaxbatchclean";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kTool, message.c_str());
  return 2;
}

// Tests that `path` can be appended to without changing its content.
bool CanAppend(const std::string& path, std::string& reason) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    reason = "is a folder";
    return false;
  }
  const bool existed = std::filesystem::exists(path, error);
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (file == nullptr) {
    reason = std::strerror(errno);
    return false;
  }
  std::fclose(file);
  if (!existed) std::filesystem::remove(path, error);
  return true;
}

bool WriteWhole(const std::string& path, const std::string& text, std::string& reason) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    reason = std::strerror(errno);
    return false;
  }
  const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !ok) {
    reason = "write error";
    return false;
  }
  return true;
}

bool IsDocumentName(const std::string& path) {
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  return IsFileValid(name.data(), 0, 0) != 0;
}

// The documents named by `inputs`, in command-line order, folders walked in name order. Answers 0, or
// 2 after printing the error.
int CollectDocuments(const std::vector<std::string>& inputs, std::vector<std::string>& documents) {
  for (const std::string& input : inputs) {
    std::error_code error;
    const auto status = std::filesystem::status(input, error);
    if (error || !std::filesystem::exists(status)) {
      return UsageError("cannot read '" + input + "': no such file or folder");
    }
    if (!std::filesystem::is_directory(status)) {
      documents.push_back(input);  // named explicitly: taken whatever its extension
      continue;
    }
    std::vector<std::string> found;
    std::filesystem::recursive_directory_iterator it(input, error), end;
    for (; !error && it != end; it.increment(error)) {
      if (it->is_regular_file(error) && IsDocumentName(it->path().string()))
        found.push_back(it->path().string());
    }
    if (error) return UsageError("cannot read folder '" + input + "': " + error.message());
    if (found.empty()) return UsageError("no document found in folder '" + input + "'");
    std::sort(found.begin(), found.end());
    documents.insert(documents.end(), found.begin(), found.end());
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
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "merge") == 0) return ZAXBatchMergeMain(argc - 1, argv + 1);
  ZAXBatchSettings settings;
  ZAXBatchParallelOptions parallel;
  std::vector<std::string> inputs;
  std::string sarifFile;
  std::string htmlFile;
  bool printConfig = false;
  bool noBackup = false;

  CLI::App app{"Checks sample documents with the example rules and, with --clean, repairs them.", kTool};
  app.add_option("paths", inputs, "Documents and folders (walked recursively; files kept by extension)");
  app.add_flag("--clean", settings.clean, "Repair, write the clean report, stamp and save each document");
  app.add_flag("-q,--quiet", settings.quiet, "Short reports (date line and synthetic report only)");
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
  app.add_option("--html", htmlFile, "Write every document's HTML report into one page");
  app.add_option("--sarif", sarifFile, "Write a SARIF 2.1.0 log of the violations");
  app.add_option("--creation-date", settings.creationDate,
                 "Text of the reports' date lines (default: today)");
  app.add_option("--doc-path", settings.docPath, "Documentation page of the error codes");
  app.add_option("--basic-doc-path", settings.basicDocPath, "Documentation page of the code 'Basic'");
  app.add_flag("--no-backup", noBackup, "Do not keep the original as <file>.bak when saving");
  app.add_flag("--print-config", printConfig, "Print the effective configuration and exit");
  ZAXBatchAddParallelOptions(app, parallel);
  app.footer(
      "Exit status: 0 no violation remains, 1 some remain, 2 usage or input error.\n"
      "zaxbatchclean merge DIR: merges the run folder of a sharded run (see merge --help).\n"
      "SARIF levels: severity 0 note, 1 warning, 2 and 3 error.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::printf("%s", app.help().c_str());
    return 0;
  } catch (const CLI::ParseError& error) {
    return UsageError(std::string(error.what()) + " (see --help)");
  }
  settings.backup = !noBackup;
  settings.html = !htmlFile.empty();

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
  ZAXExampleRegisterCleaners();

  if (printConfig) {
    PrintConfig(settings);
    return 0;
  }
  if (inputs.empty()) return UsageError("no document given (see --help)");
  if (parallel.jobs > 0 && !parallel.shard.empty())
    return UsageError("--jobs and --shard exclude each other");
  ZAXBatchTask task;
  std::string taskError;
  if (parallel.jobs == 0 && !task.Open(parallel, settings, sarifFile, htmlFile, taskError)) {
    return UsageError(taskError);
  }

  std::vector<std::string> paths;
  if (const int status = CollectDocuments(inputs, paths); status != 0) return status;
  std::string reason;
  for (const std::string& path : paths) {
    const std::string report = ZAXBatchReportFileFor(settings, path);
    if (!CanAppend(report, reason)) return UsageError("cannot write report file '" + report + "': " + reason);
  }
  for (const std::string* output : {&htmlFile, &sarifFile}) {
    if (!output->empty() && !CanAppend(*output, reason)) {
      return UsageError("cannot write '" + *output + "': " + reason);
    }
  }

  if (parallel.jobs > 0) return ZAXBatchRunJobs(argc, argv, parallel, paths.size(), sarifFile, htmlFile);

  std::vector<ZAXBatchDocumentResult> results;
  int n = 0;  // the documents of this task
  for (std::size_t i = 0; i < paths.size(); ++i) n += task.Selects(i) ? 1 : 0;
  bool inputError = false;
  for (std::size_t p = 0, i = 0; p < paths.size(); ++p) {
    if (!task.Selects(p)) continue;
    ++i;
    ZAXBatchDocumentResult result;
    if (task.Resumed(p, paths[p], result)) {
      results.push_back(std::move(result));
      continue;
    }
    result = task.Process(settings, p, paths[p]);
    if (!result.error.empty()) {
      std::fprintf(stderr, "%s: cannot read '%s': %s\n", kTool, paths[p].c_str(), result.error.c_str());
      inputError = true;
    } else {
      std::printf("==== Check report of %s\n%s", paths[p].c_str(), result.checkText.c_str());
      if (settings.clean)
        std::printf("==== Clean report of %s\n%s", paths[p].c_str(), result.cleanText.c_str());
      if (!result.saveError.empty()) {
        std::fprintf(stderr, "%s: cannot save '%s': %s\n", kTool, paths[p].c_str(), result.saveError.c_str());
        inputError = true;
      }
      if (n > 1) {
        std::fprintf(stderr, "[%d/%d] %s: %s\n", static_cast<int>(i), n, paths[p].c_str(),
                     ZAXBatchCountsLine(ZAXBatchTotalsOf(result)).c_str());
      }
    }
    std::fflush(stdout);
    results.push_back(std::move(result));
  }
  ZAXBatchPrintSummary(stdout, results);
  if (ZAXBatchRunStatus(results) == 2) inputError = true;  // also a resumed document's error

  int remaining = 0;
  for (const ZAXBatchDocumentResult& r : results) remaining += r.remaining;
  const int status = inputError ? 2 : (remaining > 0 ? 1 : 0);
  if (!task.Finish(settings, paths.size(), status, taskError)) return UsageError(taskError);
  if (!htmlFile.empty() && !WriteWhole(htmlFile, ZAXBatchHtmlPage(results), reason)) {
    return UsageError("cannot write '" + htmlFile + "': " + reason);
  }
  if (!sarifFile.empty()) {
    const std::string log = ZAXBatchSarif(results, ZAXBatchActiveCodes(settings), settings, status);
    if (!WriteWhole(sarifFile, log, reason)) return UsageError("cannot write '" + sarifFile + "': " + reason);
  }
  return status;
}
