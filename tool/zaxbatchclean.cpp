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
#include "ZAXBatchCodes.h"
#include "ZAXBatchConfig.h"
#include "ZAXBatchJobs.h"
#include "ZAXBatchJson.h"
#include "ZAXBatchMerge.h"
#include "ZAXBatchModules.h"
#include "ZAXBatchOutputs.h"
#include "ZAXBatchRun.h"
#include "ZAXBatchRunDir.h"
#include "ZAXBatchSafety.h"
#include "ZAXBatchSelect.h"
#include "ZAXBatchSummary.h"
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
  for (const std::string& input : inputs) {
    std::error_code error;
    const auto status = std::filesystem::status(input, error);
    if (error || !std::filesystem::exists(status)) {
      return UsageError("cannot read '" + input + "': no such file or folder");
    }
    if (!std::filesystem::is_directory(status)) {
      documents.push_back(input);  // named explicitly: a file no module claims is that document's error
      continue;
    }
    std::vector<std::string> found;
    std::filesystem::recursive_directory_iterator it(input, error), end;
    for (; !error && it != end; it.increment(error)) {
      if (it->is_regular_file(error) && modules.ModuleFor(it->path().string()) != nullptr)
        found.push_back(it->path().string());
    }
    if (error) return UsageError("cannot read folder '" + input + "': " + error.message());
    if (found.empty()) return UsageError("no document found in folder '" + input + "'");
    std::sort(found.begin(), found.end());
    documents.insert(documents.end(), found.begin(), found.end());
  }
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
  std::string outputDir;
  std::vector<std::string> modulePaths;

  CLI::App app{"Checks documents with the rules of the rule modules and, with --clean, repairs them.", kTool};
  app.add_option("paths", inputs, "Documents and folders (walked recursively; files kept by extension)");
  app.add_option("--module-path", modulePaths, "Folder of rule modules, searched first (repeatable)")
      ->allow_extra_args(false);
  app.add_option("--module-option", settings.moduleOptions,
                 "KEY=VALUE option handed to the modules (repeatable)")
      ->allow_extra_args(false);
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
  app.add_flag("--diff", settings.diff,
               "Dry run: show what --clean would change as a unified diff, change nothing");
  app.add_flag("--allow-hard-links", settings.allowHardLinks,
               "Clean a document that has other hard links (they keep the original)");
  app.add_option("--output-dir", outputDir,
                 "Folder of the report files (default: a new zaxbatchclean-out/<date-time>-<pid>)");
  app.add_flag("--print-config", printConfig, "Print the effective configuration and exit");
  SelectionOptions selection;
  AddSelectionOptions(app, selection);
  std::string format = "text";
  std::string jsonFile;
  app.add_option("--format", format,
                 "Standard output: text (reports and summary) or json (the JSON result only)")
      ->check(CLI::IsMember({"text", "json"}));
  app.add_option("--json", jsonFile, "Write the JSON result of the run (schema zaxbatchclean-result 1)");
  bool showVersion = false;
  app.add_flag("--version", showVersion, "Print the versions of the tool, the library and the rule modules");
  ZAXBatchAddConfigOption(app);
  ZAXBatchAddParallelOptions(app, parallel);
  app.footer(
      "Exit status: 0 no violation remains, 1 some remain, 2 usage or input error, a document not\n"
      "processed or not saved (locked by another run, hard links, write failure) or an output not written.\n"
      "A saved document keeps its first backup <file>.bak; later ones are <file>.bak.1, .2, ...\n"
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
  settings.clean = settings.clean || settings.diff;
  settings.html = !htmlFile.empty();
  const bool jsonOut = format == "json";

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
  ZAXModuleLoader modules;
  settings.modules = &modules;
  if (const int status = LoadModules(settings, modulePaths, modules); status != 0) return status;
  if (showVersion) {
    PrintVersions(modules);
    return 0;
  }
  if (selection.listCodes) {
    selection.filter.severities = settings.severities;
    ZAXBatchListCodes(selection.filter, RuleTexts(modules), stdout);
    return 0;
  }
  if (!selection.explain.empty()) {
    if (!ZAXBatchExplainCode(selection.explain, LinkOf(settings, selection.explain), RuleTexts(modules),
                             stdout))
      return UsageError("unknown code '" + selection.explain + "' (see --list-codes)");
    return 0;
  }
  if (const int status = ResolveSelection(selection, settings); status != 0) return status;

  if (printConfig) {
    PrintConfig(settings);
    const std::string file = ZAXBatchConfigFileRead(app);
    std::printf("configuration file: %s\n", file.empty() ? "none" : file.c_str());
    std::printf("where each value came from:\n");
    for (const ZAXBatchConfigEntry& entry : ZAXBatchConfigEntries(app, argc, argv)) {
      std::printf("  %s = %s (%s)\n", entry.name.c_str(), entry.value.empty() ? "-" : entry.value.c_str(),
                  entry.source.c_str());
    }
    return 0;
  }
  if (inputs.empty()) return UsageError("no document given (see --help)");
  if (parallel.jobs > 0 && !parallel.shard.empty())
    return UsageError("--jobs and --shard exclude each other");
  ZAXBatchTask task;
  std::string taskError;
  if (parallel.jobs == 0 &&
      !task.Open(parallel, settings, sarifFile, htmlFile, jsonFile, outputDir, taskError)) {
    return UsageError(taskError);
  }

  std::vector<std::string> paths;
  if (modules.Modules().empty()) return UsageError("no rule module found (see --module-path)");
  if (const int status = CollectDocuments(inputs, modules, paths); status != 0) return status;
  if (parallel.jobs > 0) {
    return ZAXBatchRunJobs(argc, argv, parallel, paths,
                           ZAXBatchMergeOutputs{"", sarifFile, jsonFile, htmlFile, jsonOut});
  }
  const std::vector<std::size_t> positions = task.Select(paths.size());  // this task's part of the list
  const std::vector<std::string> all = paths;
  paths.clear();
  for (std::size_t p : positions) paths.push_back(all[p]);
  std::string reason;
  ZAXBatchRunOutputs outputs;  // every output checked and prepared before the first document is read
  if (!outputs.Prepare(paths, outputDir, settings.reportFile,
                       {{"--html", htmlFile}, {"--sarif", sarifFile}, {"--json", jsonFile}}, reason))
    return UsageError(reason);

  std::vector<ZAXBatchDocumentResult> results;
  const int n = static_cast<int>(paths.size());
  bool inputError = false;
  int stdoutError = 0;  // the reason of the first failed write to standard output
  for (int i = 0; i < n; ++i) {
    const std::string path = Shown(paths[i]);
    ZAXDocumentLock lock;  // held while the document is cleaned
    std::string why;
    if (settings.clean && !settings.diff &&
        !ZAXBatchClaimDocument(paths[i], settings.allowHardLinks, lock, why)) {
      std::fprintf(stderr, "%s: cannot clean '%s': %s\n", kTool, path.c_str(), Shown(why).c_str());
      ZAXBatchDocumentResult skipped;
      skipped.path = paths[i];
      skipped.error = why;
      results.push_back(std::move(skipped));
      inputError = true;
      continue;
    }
    ZAXBatchDocumentResult result;
    if (task.Resumed(positions[i], paths[i], result)) {
      results.push_back(std::move(result));
      continue;
    }
    ZAXBatchSettings run = settings;
    run.reportFile = outputs.ReportWritePath(static_cast<std::size_t>(i));
    result = task.Process(run, positions[i], paths[i]);
    result.reportFile = outputs.ReportFinalPath(static_cast<std::size_t>(i));
    if (!result.error.empty()) {
      std::fprintf(stderr, "%s: cannot read '%s': %s\n", kTool, path.c_str(), Shown(result.error).c_str());
      inputError = true;
    } else {
      if (!jsonOut) std::printf("==== Check report of %s\n%s", path.c_str(), Shown(result.checkText).c_str());
      if (settings.clean && !jsonOut)
        std::printf("==== Clean report of %s\n%s", path.c_str(), Shown(result.cleanText).c_str());
      if (settings.diff && !jsonOut)
        std::printf("==== Diff of %s (nothing saved)\n%s", path.c_str(), Shown(result.diffText).c_str());
      if (!result.saveError.empty()) {
        std::fprintf(stderr, "%s: cannot save '%s': %s\n", kTool, path.c_str(),
                     Shown(result.saveError).c_str());
        inputError = true;
      }
      if (!result.saveNote.empty()) std::fprintf(stderr, "%s: %s\n", kTool, Shown(result.saveNote).c_str());
      if (n > 1) {
        std::fprintf(stderr, "[%d/%d] %s: %s\n", i + 1, n, path.c_str(),
                     ZAXBatchCountsLine(ZAXBatchTotalsOf(result)).c_str());
      }
    }
    // The library appends the check text to the report file (write errors unreported): a shorter file was
    // cut.
    const unsigned long long expected = result.error.empty() ? result.checkText.size() : 0;
    if (!outputs.FinishReport(static_cast<std::size_t>(i), expected, reason)) {
      std::fprintf(stderr, "%s: %s\n", kTool, Shown(reason).c_str());
      inputError = true;
    }
    if (std::fflush(stdout) != 0 && stdoutError == 0) stdoutError = errno;
    results.push_back(std::move(result));
  }
  if (!jsonOut) ZAXBatchPrintSummary(stdout, results);
  if (ZAXBatchRunStatus(results) == 2) inputError = true;  // also a resumed document's error

  int remaining = 0;
  for (const ZAXBatchDocumentResult& r : results) remaining += r.remaining;
  int status = inputError ? 2 : (remaining > 0 ? 1 : 0);
  if (!task.Finish(settings, RuleTexts(modules), all.size(), status, taskError)) {
    UsageError(taskError);
    status = 2;
  }
  bool written = outputs.Finish(reason) || (UsageError(reason), false);
  if (!htmlFile.empty())
    written = (outputs.WriteWhole(0, ZAXValidUtf8(ZAXBatchHtmlPage(results, settings)), reason) ||
               (UsageError(reason), false)) &&
              written;
  if (jsonOut || !jsonFile.empty()) {
    const std::string json = ZAXBatchJsonResult(results, settings, status, ZAXBatchJsonExtras{});
    if (jsonOut) std::fputs(json.c_str(), stdout);
    if (!jsonFile.empty())
      written = (outputs.WriteWhole(2, json, reason) || (UsageError(reason), false)) && written;
  }
  if (!sarifFile.empty()) {
    const std::vector<ZAXBatchRuleText> texts = RuleTexts(modules);
    const std::string log = ZAXBatchSarif(results, SarifRuleCodes(settings, texts, results), texts, settings,
                                          written ? status : 2);
    written = (outputs.WriteWhole(1, log, reason) || (UsageError(reason), false)) && written;
  }
  if (std::fflush(stdout) != 0 && stdoutError == 0) stdoutError = errno;
  if (stdoutError == 0 && std::ferror(stdout) != 0) stdoutError = EIO;
  if (stdoutError != 0) status = 2;
  if (stdoutError != 0)
    UsageError(std::string("cannot write standard output: ") + std::strerror(stdoutError));
  if (!written) status = 2;
  return status;
}
