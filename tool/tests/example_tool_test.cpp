// Tests of the batch tool zaxbatchclean as a user meets it: the golden reports of the sample
// documents, the SARIF log read back against the report, the configuration it prints, its answers to
// bad input, its HTML page rendered by a real browser, and its rule modules: refused, searched for,
// chosen by extension and warned about.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include "ToolTestFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using zax_tool_test::FreshDir;
using zax_tool_test::kSamples;
using zax_tool_test::ReadAll;
using zax_tool_test::WriteAll;

namespace {

const std::string kDate = "December 22 2026";
const std::string kDocPath = "https://docs.zax.example/checkrep/ErrorCodes.html";
fs::path CopySamples(const fs::path& dir) {
  for (const char* sample : kSamples) {
    fs::copy_file(fs::path(ZAX_EXAMPLES_SOURCE_DIR) / "documents" / sample, dir / sample);
  }
  return dir;
}

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the tool in `dir` with `args` (a shell word list), without the caller's ZAX_MODULE_PATH and
// with the environment assignments `environment` ("NAME=value ...", shell-quoted).
ToolRun Tool(const fs::path& dir, const std::string& args, const std::string& environment = "") {
  ToolRun run;
  const std::string command = "cd '" + dir.string() + "' && env -u ZAX_MODULE_PATH " + environment + " '" +
                              ZAX_EXAMPLES_TOOL + "' " + args + " > tool.out 2> tool.err";
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadAll(dir / "tool.out");
  run.err = ReadAll(dir / "tool.err");
  return run;
}

std::string Common() { return "--creation-date '" + kDate + "' --doc-path '" + kDocPath + "'"; }

// One error block of a verbose check report.
struct ReportedError {
  std::string code;
  std::string message;
  bool fixable = false;
  int severity = -1;
};

// The error blocks of the first check report in `text`.
std::vector<ReportedError> CheckReportErrors(const std::string& text) {
  std::vector<ReportedError> errors;
  std::istringstream in(text);
  std::string line;
  const std::regex head(R"(^\S.*\s+\d+ \(([A-Z]+_\d+)\) => (.*)$)");
  const std::regex severity(R"(^         --> .* : (\d)$)");
  std::smatch match;
  while (std::getline(in, line)) {
    if (line.find("End of Report For Check Process") != std::string::npos) break;
    if (std::regex_match(line, match, head)) {
      errors.push_back(ReportedError{match[1], match[2], false, -1});
    } else if (!errors.empty() && line == "         --> Can be fixed.") {
      errors.back().fixable = true;
    } else if (!errors.empty() && std::regex_match(line, match, severity)) {
      errors.back().severity = std::stoi(match[1]);
    }
  }
  return errors;
}

}  // namespace

// Catches any change in the text reports that the tool and the library write for the samples: the
// check report, the clean report and both synthetic tables, dates fixed through the creation date.
// Set ZAX_UPDATE_GOLDEN=1 to rewrite the golden files after an intended change (and review the diff).
TEST(ExampleTool, GoldenReportsOfTheSampleDocuments) {
  const fs::path dir = CopySamples(FreshDir());
  for (const char* sample : kSamples) {
    SCOPED_TRACE(sample);
    const ToolRun run = Tool(dir, "--clean --no-backup --output-dir out " + Common() + " " + sample);
    EXPECT_EQ(run.err, "");
    const std::string report = ReadAll(dir / "out" / (std::string(sample) + ".report.txt"));
    const fs::path golden =
        fs::path(ZAX_EXAMPLES_SOURCE_DIR) / "golden" / (std::string(sample) + ".report.txt");
    if (getenv("ZAX_UPDATE_GOLDEN") != nullptr) WriteAll(golden, report);
    EXPECT_EQ(report, ReadAll(golden));
    EXPECT_FALSE(fs::exists(dir / (std::string(sample) + ".bak")));
  }
}

// Catches exit statuses that do not tell whether violations remain.
TEST(ExampleTool, ExitStatusTellsWhetherViolationsRemain) {
  struct Case {
    const char* args;
    int status;
  };
  const Case cases[] = {
      {"Plate.ZAXPART", 0},
      {"Untitled.ZAXPART", 1},
      {"--clean Untitled.ZAXPART", 0},  // every violation repaired
      {"--clean Bracket.ZAXPART", 1},   // KNR_0 cannot be repaired
      {"--severity 1 Bracket.ZAXPART", 1},
      {"--severity 3 Bracket.ZAXPART", 0},  // no rule of severity 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const fs::path dir = CopySamples(FreshDir());
    const ToolRun run = Tool(dir, std::string(c.args) + " --quiet");
    EXPECT_EQ(run.status, c.status) << run.err;
  }
}

// Catches a clean that does not save, drops the backup, or forgets the stamp.
TEST(ExampleTool, CleanSavesStampsAndKeepsTheOriginal) {
  const fs::path dir = CopySamples(FreshDir());
  const std::string original = ReadAll(dir / "Bracket.ZAXPART");
  const ToolRun run = Tool(dir, "--clean " + Common() + " Bracket.ZAXPART");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(ReadAll(dir / "Bracket.ZAXPART.bak"), original);
  const std::string saved = ReadAll(dir / "Bracket.ZAXPART");
  EXPECT_NE(saved.find("  short LastRUXLevel = "), std::string::npos) << saved;
  EXPECT_NE(saved.find("object Pad.1.2 Pad"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Sketch.9"), std::string::npos) << saved;
  // The cleaned document is checked again: only the parameter that cannot be repaired is left.
  const ToolRun again = Tool(dir, "--quiet Bracket.ZAXPART");
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.out.find("Bracket.ZAXPART: 1 found, 0 fixable, 0 corrected, 1 remaining"),
            std::string::npos)
      << again.out;
}

// Catches a summary or progress display that miscounts per document, per code or in total.
TEST(ExampleTool, SummaryAndProgressOfSeveralDocuments) {
  const fs::path dir = CopySamples(FreshDir());
  const ToolRun run = Tool(dir, "--clean --quiet " + Common() + " .");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "[1/4] ./Bracket.ZAXPART: 4 found, 3 fixable, 3 corrected, 1 remaining\n"
            "[2/4] ./Gearbox.ZAXPRODUCT: 2 found, 1 fixable, 1 corrected, 1 remaining\n"
            "[3/4] ./Plate.ZAXPART: 0 found, 0 fixable, 0 corrected, 0 remaining\n"
            "[4/4] ./Untitled.ZAXPART: 4 found, 4 fixable, 4 corrected, 0 remaining\n");
  const std::string summary = run.out.substr(run.out.find("==== Summary"));
  EXPECT_EQ(summary,
            "==== Summary\n"
            "./Bracket.ZAXPART: 4 found, 3 fixable, 3 corrected, 1 remaining\n"
            "./Gearbox.ZAXPRODUCT: 2 found, 1 fixable, 1 corrected, 1 remaining\n"
            "./Plate.ZAXPART: 0 found, 0 fixable, 0 corrected, 0 remaining\n"
            "./Untitled.ZAXPART: 4 found, 4 fixable, 4 corrected, 0 remaining\n"
            "code      found  fixable  corrected  remaining\n"
            "OBM_10        2        2          2          0\n"
            "OBM_13        1        1          1          0\n"
            "KNR_0         2        0          0          2\n"
            "PDS_2         1        1          1          0\n"
            "DOC_3         1        1          1          0\n"
            "MGN_3         3        3          3          0\n"
            "total: 4 documents, 10 found, 8 fixable, 8 corrected, 2 remaining\n");
}

// Catches a SARIF log that is not 2.1.0-shaped or disagrees with the text report on any violation.
TEST(ExampleTool, SarifLogMatchesTheReport) {
  const fs::path dir = CopySamples(FreshDir());
  const ToolRun run = Tool(dir, "--clean --sarif out.sarif --output-dir out " + Common() + " .");
  ASSERT_EQ(run.status, 1) << run.err;
  const nlohmann::json log = nlohmann::json::parse(ReadAll(dir / "out.sarif"), nullptr, false);
  ASSERT_FALSE(log.is_discarded());
  EXPECT_EQ(log["version"], "2.1.0");
  EXPECT_NE(log["$schema"].get<std::string>().find("sarif-2.1.0"), std::string::npos);
  ASSERT_EQ(log["runs"].size(), 1u);
  const nlohmann::json& sarifRun = log["runs"][0];
  EXPECT_EQ(sarifRun["tool"]["driver"]["name"], "zaxbatchclean");
  const nlohmann::json& rules = sarifRun["tool"]["driver"]["rules"];
  for (const char* code : {"DOC_3", "OBM_10", "OBM_13", "MGN_3", "KNR_0", "PDS_2"}) {
    SCOPED_TRACE(code);
    bool found = false;
    for (const auto& rule : rules) {
      if (rule["id"] != code) continue;
      found = true;
      EXPECT_EQ(rule["helpUri"], kDocPath + "#hj-" + code);
    }
    EXPECT_TRUE(found);
  }
  EXPECT_EQ(sarifRun["invocations"][0]["exitCode"], 1);
  const std::string root = sarifRun["originalUriBaseIds"]["ROOT"]["uri"];
  EXPECT_EQ(root, "file://" + fs::canonical(dir).string() + "/");

  const char* levels[] = {"note", "warning", "error", "error"};
  std::size_t next = 0;
  const nlohmann::json& results = sarifRun["results"];
  for (const char* sample : kSamples) {
    SCOPED_TRACE(sample);
    const std::string report = ReadAll(dir / "out" / (std::string(sample) + ".report.txt"));
    for (const ReportedError& error : CheckReportErrors(report)) {
      SCOPED_TRACE(error.code + ": " + error.message);
      ASSERT_LT(next, results.size());
      const nlohmann::json& result = results[next++];
      EXPECT_EQ(result["ruleId"], error.code);
      EXPECT_EQ(rules[result["ruleIndex"].get<int>()]["id"], error.code);
      EXPECT_EQ(result["message"]["text"], error.message);
      ASSERT_GE(error.severity, 0);
      // A repaired violation is a result of kind "pass" (level "none"); one still there keeps its level.
      if (error.fixable) {
        EXPECT_EQ(result["kind"], "pass");
        EXPECT_EQ(result["level"], "none");
      } else {
        EXPECT_EQ(result["level"], levels[error.severity]);
      }
      EXPECT_EQ(result["properties"]["severity"], error.severity);
      EXPECT_EQ(result["properties"]["fixable"], error.fixable);
      EXPECT_EQ(result["properties"]["corrected"],
                error.fixable);  // every fixable sample violation is repaired
      const nlohmann::json& location = result["locations"][0];
      // Artifact URIs are relative to the run's root, given once as the base "ROOT".
      const nlohmann::json& artifact = location["physicalLocation"]["artifactLocation"];
      EXPECT_EQ(artifact["uri"], sample);
      EXPECT_EQ(artifact["uriBaseId"], "ROOT");
      const std::string kind = location["logicalLocations"][0]["kind"];
      EXPECT_EQ(kind, error.code == "DOC_3" ? "module" : "object");
      if (kind == "object" && !location["logicalLocations"][0]["name"].get<std::string>().empty()) {
        EXPECT_NE(error.message.find("'" + location["logicalLocations"][0]["name"].get<std::string>() + "'"),
                  std::string::npos);
      }
    }
  }
  EXPECT_EQ(next, results.size());
}

// Catches a SARIF log that hides a document it could not read, or whose rules lack the texts that code
// scanning services require (full description, help) or carry a name equal to their id.
TEST(ExampleTool, SarifLogNotifiesUnreadableDocumentsAndDescribesRules) {
  const fs::path dir = CopySamples(FreshDir());
  WriteAll(dir / "Broken.ZAXPART", "not a sample document\n");
  const ToolRun run = Tool(dir, "--sarif out.sarif " + Common() + " .");
  ASSERT_EQ(run.status, 2) << run.err;
  const nlohmann::json log = nlohmann::json::parse(ReadAll(dir / "out.sarif"), nullptr, false);
  ASSERT_FALSE(log.is_discarded());
  const nlohmann::json& sarifRun = log["runs"][0];
  const nlohmann::json& notes = sarifRun["invocations"][0]["toolExecutionNotifications"];
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0]["level"], "error");
  EXPECT_EQ(notes[0]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"], "Broken.ZAXPART");
  EXPECT_NE(notes[0]["message"]["text"].get<std::string>().find("Broken.ZAXPART"), std::string::npos);
  for (const nlohmann::json& artifact : sarifRun["artifacts"]) {
    EXPECT_NE(artifact["location"]["uri"], "Broken.ZAXPART");
  }
  const nlohmann::json& rules = sarifRun["tool"]["driver"]["rules"];
  ASSERT_GE(rules.size(), 6u);
  for (const nlohmann::json& rule : rules) {
    SCOPED_TRACE(rule.dump());
    EXPECT_FALSE(rule["fullDescription"]["text"].get<std::string>().empty());
    EXPECT_FALSE(rule["help"]["text"].get<std::string>().empty());
    EXPECT_NE(rule["name"], rule["id"]);
  }
  // A document-level finding covers the whole file.
  bool sawDocumentLevel = false;
  for (const nlohmann::json& result : sarifRun["results"]) {
    if (result["ruleId"] != "DOC_3") continue;
    sawDocumentLevel = true;
    const nlohmann::json& region = result["locations"][0]["physicalLocation"]["region"];
    EXPECT_EQ(region["startLine"], 1);
    EXPECT_GT(region["endLine"].get<int>(), 1);
  }
  EXPECT_TRUE(sawDocumentLevel);
}

// Catches a code chosen by the user that silently activates every code (a typo, a code not valid in
// the repository) and prefixes that select nothing: each row is one command and what it must give.
TEST(ExampleTool, CodeSelectionIsCheckedAndTakesPrefixes) {
  const fs::path dir = FreshDir();
  WriteAll(dir / "typo.txt", "OBM_10\nXYZ_9\n");
  WriteAll(dir / "tarvin.txt", "MGN_3\n");  // valid in File only
  struct Row {
    const char* args;
    int status;
    const char* expected;  // in the output (status 0) or the error (status 2)
  } rows[] = {
      {"--print-config --admin-list typo.txt", 2, "typo.txt:2: unknown code 'XYZ_9'"},
      {"--print-config --admin-list tarvin.txt --repository TARVIN", 2,
       "'MGN_3' is not valid in the repository 'TARVIN'"},
      {"--print-config --admin-list typo.txt --allow-unknown-codes", 0, "active codes"},
      {"--print-config --select XYZ", 2, "unknown code or prefix 'XYZ'"},
      {"--print-config --select MGN_3", 0, "active codes (1): MGN_3\n"},
      {"--print-config --select OBM_1", 0, "active codes (3): OBM_10 OBM_11 OBM_13\n"},
      {"--print-config --select OBM_1 --ignore OBM_10", 0, "active codes (2): OBM_11 OBM_13\n"},
      {"--print-config --select MGN_3,OBM_10", 0, "active codes (2): OBM_10 MGN_3\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args);
    const ToolRun run = Tool(dir, row.args);
    EXPECT_EQ(run.status, row.status) << run.err;
    EXPECT_NE((row.status == 0 ? run.out : run.err).find(row.expected), std::string::npos)
        << run.out << run.err;
  }
  // A selection narrows what a check reports.
  CopySamples(dir);
  const ToolRun run = Tool(dir, "--select OBM_13 --sarif out.sarif " + Common() + " .");
  const nlohmann::json log = nlohmann::json::parse(ReadAll(dir / "out.sarif"), nullptr, false);
  ASSERT_FALSE(log.is_discarded()) << run.err;
  ASSERT_FALSE(log["runs"][0]["results"].empty());
  for (const nlohmann::json& result : log["runs"][0]["results"]) EXPECT_EQ(result["ruleId"], "OBM_13");
}

// Catches a catalogue listing that drops codes, ignores its filters, or does not say which codes a
// loaded module implements, and an explanation without the rule's text.
TEST(ExampleTool, ListCodesAndExplain) {
  const fs::path dir = FreshDir();
  const ToolRun all = Tool(dir, "--list-codes");
  ASSERT_EQ(all.status, 0) << all.err;
  std::istringstream listed(all.out);
  std::string row;
  std::getline(listed, row);  // header
  std::set<std::string> codes;
  while (std::getline(listed, row)) EXPECT_TRUE(codes.insert(row.substr(0, row.find(' '))).second) << row;
  EXPECT_GT(codes.size(), 201u);  // more than the File repository's codes: every repository's
  const ToolRun topology = Tool(dir, "--list-codes --domain topology --severity 2 --tag 'ghost links'");
  ASSERT_EQ(topology.status, 0) << topology.err;
  std::istringstream lines(topology.out);
  std::string line;
  std::getline(lines, line);  // header
  int rows = 0;
  while (std::getline(lines, line)) {
    ++rows;
    EXPECT_NE(line.find("Topology"), std::string::npos) << line;
    EXPECT_NE(line.find(" 2 error "), std::string::npos) << line;
    EXPECT_NE(line.find("Ghost links"), std::string::npos) << line;
  }
  EXPECT_GT(rows, 0);
  EXPECT_NE(all.out.find("OBM_10   1 warning"), std::string::npos);
  const ToolRun explain = Tool(dir, "--explain OBM_10 " + Common());
  ASSERT_EQ(explain.status, 0) << explain.err;
  EXPECT_NE(explain.out.find(kDocPath + "#hj-OBM_10"), std::string::npos) << explain.out;
  EXPECT_NE(explain.out.find("module sample"), std::string::npos) << explain.out;
  EXPECT_EQ(Tool(dir, "--explain NOPE_1").status, 2);
}

// Catches a printed configuration that is not the one a run would use.
TEST(ExampleTool, PrintConfigShowsTheEffectiveSettings) {
  const fs::path dir = FreshDir();
  WriteAll(dir / "admin.txt", "AllBut\nOBM_10\n");
  const ToolRun run =
      Tool(dir, "--print-config --repository ' OR VEX' --severity 1,2 --repair-only --admin-list admin.txt");
  EXPECT_EQ(run.status, 0) << run.err;
  std::istringstream in(run.out);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_GE(lines.size(), 12u) << run.out;
  EXPECT_EQ(lines[0], "repository: File");
  EXPECT_EQ(lines[1], "administrator's list: admin.txt (all but, 1 codes)");
  EXPECT_EQ(lines[2], "authorised severities: 1,2");
  EXPECT_EQ(lines[3], "repair only: yes");
  const std::string codes = lines[4] + " ";
  EXPECT_EQ(codes.rfind("active codes (", 0), 0u);
  EXPECT_EQ(codes.find(" OBM_10 "), std::string::npos);
  for (const char* code : {" DOC_3 ", " OBM_13 ", " MGN_3 ", " KNR_0 ", " PDS_2 "}) {
    EXPECT_NE(codes.find(code), std::string::npos) << code;
  }
  // The module found beside the build tree's tool, and the state of each of its rules in this run.
  EXPECT_EQ(lines[5], std::string("module sample 1.0.0: ") + ZAX_SAMPLE_MODULE +
                          " (extensions: .ZAXPRODUCT .ZAXDRAWING .ZAXPART .ZAXANALYSIS .ZAXPROCESS .ZAXALOG"
                          " .ZAXMATERIAL .FEA)");
  std::string rules;
  for (std::size_t i = 6; i < 12; ++i) rules += lines[i] + "\n";
  EXPECT_EQ(rules,
            "  DOC_3 active: Summary information without a title\n"
            "  OBM_10 inactive (not among the active codes): Link to a missing object\n"
            "  OBM_13 active: Duplicate object name\n"
            "  MGN_3 active: Malformed object name\n"
            "  KNR_0 inactive (not fixable, repair only): Parameter without a numeric value\n"
            "  PDS_2 active: Negative feature length\n");
}

// Catches bad input that crashes the tool, exits with the wrong status, or is reported without naming
// the file (or repository) in one line.
TEST(ExampleTool, BadInputIsAOneLineUsageError) {
  struct Case {
    const char* name;
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"missing file", "nope.ZAXPART", "zaxbatchclean: cannot read 'nope.ZAXPART': no such file or folder\n"},
      {"folder without documents", "empty", "zaxbatchclean: no document found in folder 'empty'\n"},
      {"malformed document", "Bad.ZAXPART",
       "zaxbatchclean: cannot read 'Bad.ZAXPART': Bad.ZAXPART:3: 'end' expected before 'object' (block "
       "opened on "
       "line 2)\n"},
      {"unwritable report file", "--report empty Plate.ZAXPART",
       "zaxbatchclean: cannot write report file 'empty': is a folder\n"},
      {"report file in a missing folder", "--report no/such/dir/r.txt Plate.ZAXPART",
       "zaxbatchclean: cannot write report file 'no/such/dir/r.txt': No such file or directory\n"},
      {"unknown repository", "--repository Nowhere Plate.ZAXPART",
       "zaxbatchclean: unknown repository 'Nowhere' (known: File, ORVEX, PLM1, IPD, TST, TARVIN5, TARVIN)\n"},
      {"missing administrator's list", "--admin-list none.txt Plate.ZAXPART",
       "zaxbatchclean: cannot read 'none.txt': No such file or directory\n"},
      {"no document", "", "zaxbatchclean: no document given (see --help)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = CopySamples(FreshDir());
    fs::create_directory(dir / "empty");
    WriteAll(dir / "empty" / "notes.txt", "not a document\n");
    WriteAll(dir / "Bad.ZAXPART", "ZAXSAMPLE 1\nobject A Pad\nobject B Pad\nend\n");
    const ToolRun run = Tool(dir, c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.message);
  }
  // An option value out of range is a usage error too.
  const ToolRun run = Tool(FreshDir(), "--severity 7 x.ZAXPART");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

// Catches an HTML page that a browser renders without the banners, the rows or the synthetic table,
// or in which document-made markup becomes live.
TEST(ExampleTool, HtmlPageInAHeadlessBrowser) {
  std::string chromium;
  for (const char* name : {"chromium", "chromium-browser"}) {
    const std::string probe = std::string("command -v ") + name + " > /dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) {
      chromium = name;
      break;
    }
  }
  if (chromium.empty()) GTEST_SKIP() << "no chromium on PATH: the HTML page is not checked in a browser";

  const fs::path dir = CopySamples(FreshDir());
  WriteAll(dir / "Trap.ZAXPART",
           "ZAXSAMPLE 1\npropertyset ZAXSummaryInformation\n  string Title = Trap\nend\n"
           "object \"<script>document.body.setAttribute('data-ran','1')</script>\" Body\nend\n"
           "object \"<img src=x onerror=document.body.setAttribute('data-ran','2')>\" Body\nend\n");
  const ToolRun run =
      Tool(dir, "--clean --html page.html " + Common() + " Untitled.ZAXPART Trap.ZAXPART Bracket.ZAXPART");
  ASSERT_NE(run.status, 2) << run.err;
  const std::string page = ReadAll(dir / "page.html");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">", 0), 0u);
  EXPECT_NE(page.find("<title>"), std::string::npos);

  const fs::path profile = FreshDir();
  const std::string sandbox = getuid() == 0 ? " --no-sandbox" : "";
  const std::string command = chromium +
                              " --headless --disable-gpu --no-first-run --disable-background-networking" +
                              " --disable-component-update --disable-sync" + sandbox + " --user-data-dir='" +
                              profile.string() + "' --dump-dom 'file://" + (dir / "page.html").string() +
                              "' > '" + (dir / "dom.html").string() + "' 2> /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string dom = ReadAll(dir / "dom.html");
  ASSERT_NE(dom.find("</html>"), std::string::npos) << dom;

  auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  // Per document: the check and clean banners, opening and closing.
  EXPECT_EQ(count(dom, "###### Report For Check Process #####"), 3);
  EXPECT_EQ(count(dom, "###### End of Report For Check Process #####"), 3);
  EXPECT_EQ(count(dom, "###### Report For Clean Process #####"), 3);
  // One red row per violation in the check part of each document: Untitled 4, Trap 2, Bracket 4.
  const std::regex section(R"(<div class="zax-check">([\s\S]*?)<div class="zax-clean">)");
  std::vector<int> rows;
  for (std::sregex_iterator it(dom.begin(), dom.end(), section), end; it != end; ++it) {
    rows.push_back(count((*it)[1].str(), "<td valign=\"TOP\" width=\"150\"><b><font color=\"RED\">"));
  }
  EXPECT_EQ(rows, (std::vector<int>{4, 2, 4}));
  // The synthetic tables: their markers, level rows and code rows with their links.
  EXPECT_EQ(count(dom, "<!-- CHECKREP_GLOBALSTAT_CHECK_HTMHEADER -->"), 3);
  EXPECT_EQ(count(dom, "<!-- CHECKREP_GLOBALSTAT_CLEAN_HTMHEADER -->"), 3);
  EXPECT_GE(count(dom, "Level <b>1</b>"), 3);
  EXPECT_GE(count(dom, "Level <b>2</b>"), 2);
  for (const char* code : {"DOC_3", "MGN_3", "OBM_10", "OBM_13", "KNR_0", "PDS_2"}) {
    EXPECT_GE(count(dom, "#hj-" + std::string(code) + "\">" + code + "</a>"), 1) << code;
  }
  // Markup from the documents is shown as text and runs nothing.
  EXPECT_EQ(count(dom, "<script"), 0);
  EXPECT_EQ(count(dom, "<img"), 0);
  EXPECT_GE(count(dom, "&lt;script&gt;alert(1)&lt;/script&gt;"), 1);
  EXPECT_EQ(dom.find(" data-ran="), std::string::npos) << "a script of the document ran";
}

namespace {

// The folder of the fixture module built with `variant` (see fixtures/ZAXFixtureModule.cpp).
std::string Fixtures(const std::string& variant) {
  return std::string(ZAX_TOOL_FIXTURE_MODULES) + "/" + variant;
}

std::string FixtureFile(const std::string& variant) { return Fixtures(variant) + "/ZAXFixtureModule.so"; }

}  // namespace

// Catches a module that is loaded although it cannot serve (another interface version, no entry
// point, not a library, a failed initialize), or refused without naming its file and the reason.
TEST(ToolModules, RefusedModuleIsAnErrorNamingTheFile) {
  const fs::path junk = FreshDir();
  WriteAll(junk / "Junk.so", "not a shared library\n");
  struct Case {
    const char* name;
    std::string folder;
    std::string message;  // the start of the one error line
  };
  const Case cases[] = {
      {"wrong interface version", Fixtures("wrong-version"),
       "zaxbatchclean: cannot load module '" + FixtureFile("wrong-version") +
           "': interface version 99, the tool's is 1\n"},
      {"no entry point", Fixtures("no-entry"),
       "zaxbatchclean: cannot load module '" + FixtureFile("no-entry") +
           "': no entry point ZAXRuleModuleEntry\n"},
      {"initialize fails", Fixtures("init-fails"),
       "zaxbatchclean: cannot load module '" + FixtureFile("init-fails") +
           "': initialize failed: the fixture refuses to start\n"},
      {"not a library", junk.string(),
       "zaxbatchclean: cannot load module '" + (junk / "Junk.so").string() + "': "},
      {"missing module folder", junk.string() + "/none",
       "zaxbatchclean: module folder '" + junk.string() + "/none' is not a folder\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = CopySamples(FreshDir());
    for (const std::string& how : {std::string("option"), std::string("environment")}) {
      SCOPED_TRACE(how);
      if (how == "environment" && c.folder.find("/none") != std::string::npos) continue;  // skipped there
      const ToolRun run = how == "option" ? Tool(dir, "--module-path '" + c.folder + "' Plate.ZAXPART")
                                          : Tool(dir, "Plate.ZAXPART", "ZAX_MODULE_PATH='" + c.folder + "'");
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_EQ(run.out, "");
      EXPECT_FALSE(fs::exists(dir / "Plate.ZAXPART.report.txt"));
    }
  }
}

// Catches a module rule on a code the catalogue lacks, or on a code not valid in the run's repository,
// whose violations the report would drop without a word, and a --print-config that hides it.
TEST(ToolModules, UnknownCodeOfAModuleIsToldAtLoad) {
  const fs::path dir = FreshDir();
  WriteAll(dir / "a.fixture", "first line\n");
  const std::string where = "module 'fixture' (" + FixtureFile("good") + "): rule code ";
  const std::string warnings = "zaxbatchclean: warning: " + where +
                               "'XYZ_99' is not in the error-code catalogue; its violations are dropped\n" +
                               "zaxbatchclean: warning: " + where +
                               "'DOC_1' is not valid in repository 'File'; its violations are dropped\n";
  const ToolRun run = Tool(dir, "--module-path '" + Fixtures("good") + "' --quiet a.fixture");
  EXPECT_EQ(run.status, 1) << run.err;  // a warning does not change the exit status
  EXPECT_EQ(run.err, warnings);
  EXPECT_NE(run.out.find("a.fixture: 1 found, 0 fixable, 0 corrected, 1 remaining"), std::string::npos)
      << run.out;

  const ToolRun config = Tool(dir, "--module-path '" + Fixtures("good") + "' --print-config");
  EXPECT_EQ(config.status, 0);
  EXPECT_EQ(config.err, warnings);
  const std::string listing = config.out.substr(config.out.find("module fixture"));
  EXPECT_EQ(
      listing.substr(0, listing.find("module sample")),
      "module fixture 0.1: " + FixtureFile("good") +
          " (extensions: .fixture)\n"
          "  MGN_3 active: Fixture rule on a valid code\n"
          "  XYZ_99 unknown code: Fixture rule on a code the catalogue lacks\n"
          "  DOC_1 inactive (not valid in repository File): Fixture rule on a code not valid in File\n");
  // In a repository where DOC_1 is valid and MGN_3 is not, the warnings follow, and DOC_1 is checked.
  const ToolRun tarvin = Tool(dir, "--module-path '" + Fixtures("good") + "' --repository TARVIN5 a.fixture");
  EXPECT_EQ(tarvin.status, 1);
  EXPECT_NE(tarvin.err.find(where + "'XYZ_99' is not in the error-code catalogue"), std::string::npos);
  EXPECT_NE(tarvin.err.find(where + "'MGN_3' is not valid in repository 'TARVIN5'"), std::string::npos);
  EXPECT_EQ(tarvin.err.find(where + "'DOC_1'"), std::string::npos) << tarvin.err;
  EXPECT_NE(tarvin.out.find("fixture DOC_1: first line"), std::string::npos) << tarvin.out;
  EXPECT_EQ(tarvin.out.find("fixture MGN_3"), std::string::npos) << tarvin.out;
}

// Catches documents sent to the wrong module, extensions compared with case, walked folders that keep
// files no module claims, and a named file of an unclaimed kind that is not an error.
TEST(ToolModules, ModuleIsChosenByTheFileExtension) {
  const fs::path dir = FreshDir();
  fs::create_directory(dir / "docs");
  fs::copy_file(fs::path(ZAX_EXAMPLES_SOURCE_DIR) / "documents" / "Untitled.ZAXPART",
                dir / "docs" / "u.zaxpart");
  WriteAll(dir / "docs" / "a.fixture", "alpha\n");
  WriteAll(dir / "docs" / "B.FIXTURE", "beta\n");
  WriteAll(dir / "docs" / "notes.txt", "not a document\n");
  WriteAll(dir / "docs" / ".fixture", "nothing but the extension\n");
  const ToolRun run = Tool(dir, "--module-path '" + Fixtures("good") + "' --output-dir out --verbose docs");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("==== Check report of docs/B.FIXTURE\n"), std::string::npos);
  EXPECT_NE(run.out.find("==== Check report of docs/a.fixture\n"), std::string::npos);
  EXPECT_NE(run.out.find("==== Check report of docs/u.zaxpart\n"), std::string::npos);
  EXPECT_EQ(run.out.find("notes.txt"), std::string::npos);
  EXPECT_EQ(run.out.find("docs/.fixture"), std::string::npos);
  EXPECT_NE(run.out.find("total: 3 documents, 6 found, 4 fixable, 0 corrected, 6 remaining"),
            std::string::npos)
      << run.out;
  const std::string fixtureReport = ReadAll(dir / "out" / "B.FIXTURE.report.txt");
  EXPECT_NE(fixtureReport.find("fixture MGN_3: beta"), std::string::npos) << fixtureReport;
  const std::string sampleReport = ReadAll(dir / "out" / "u.zaxpart.report.txt");
  EXPECT_EQ(sampleReport.find("fixture"), std::string::npos) << sampleReport;

  const ToolRun named = Tool(dir, "docs/notes.txt docs/u.zaxpart");
  EXPECT_EQ(named.status, 2);
  EXPECT_EQ(named.err.rfind(
                "zaxbatchclean: cannot read 'docs/notes.txt': no rule module reads this kind of file\n", 0),
            0u)
      << named.err;
}

// Catches module folders searched in the wrong order, or ZAX_MODULE_PATH and --module-path not read:
// a module named like the installed one shadows it from either, the option before the variable.
TEST(ToolModules, ModulePathOptionAndEnvironmentComeFirst) {
  const fs::path dir = CopySamples(FreshDir());
  struct Case {
    const char* name;
    std::string args;
    std::string environment;
    bool fixtureReadsPlate;
    bool fixtureReadsA;
  };
  const std::string good = Fixtures("good");
  const std::string asSample = Fixtures("as-sample");
  const Case cases[] = {
      {"neither", "", "", false, false},
      {"option", "--module-path '" + asSample + "'", "", true, false},
      {"environment, empty entries skipped", "", "ZAX_MODULE_PATH='::" + asSample + ":" + good + "'", true,
       true},
      {"option before environment", "--module-path '" + good + "'", "ZAX_MODULE_PATH='" + asSample + "'",
       true, true},
      {"missing folders in the variable skipped", "", "ZAX_MODULE_PATH='/no/such/folder:" + good + "'", false,
       true},
  };
  WriteAll(dir / "a.fixture", "alpha\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = Tool(dir, c.args + " --output-dir out Plate.ZAXPART a.fixture", c.environment);
    const std::string plate = ReadAll(dir / "out" / "Plate.ZAXPART.report.txt");
    EXPECT_EQ(plate.find("fixture MGN_3: ZAXSAMPLE 1") != std::string::npos, c.fixtureReadsPlate) << plate;
    if (c.fixtureReadsA) {
      EXPECT_NE(run.out.find("a.fixture: 1 found"), std::string::npos) << run.out << run.err;
    } else {
      EXPECT_NE(run.err.find("cannot read 'a.fixture': no rule module reads this kind of file"),
                std::string::npos)
          << run.err;
    }
    fs::remove(dir / "out" / "Plate.ZAXPART.report.txt");
    fs::remove(dir / "out" / "a.fixture.report.txt");
  }
}

// Catches a module's check or load failure that stops the batch or is not told with the file's name.
TEST(ToolModules, ModuleFailuresAreTheDocumentsErrors) {
  const fs::path dir = FreshDir();
  WriteAll(dir / "a.fixture", "fail-load\n");
  WriteAll(dir / "b.fixture", "fail-check\n");
  WriteAll(dir / "c.fixture", "fine\n");
  const ToolRun run = Tool(
      dir, "--module-path '" + Fixtures("good") + "' --module-option depth=2 --output-dir out --clean .");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(
      run.err.find("zaxbatchclean: cannot read './a.fixture': ./a.fixture: the fixture cannot read it\n"),
      std::string::npos)
      << run.err;
  EXPECT_NE(
      run.err.find("zaxbatchclean: cannot read './b.fixture': check failed: the fixture's check broke\n"),
      std::string::npos)
      << run.err;
  // The next document is processed, with the module options handed over, and saved through the module.
  EXPECT_NE(ReadAll(dir / "out" / "c.fixture.report.txt").find("fixture MGN_3: fine (options: depth=2)"),
            std::string::npos);
  EXPECT_EQ(ReadAll(dir / "c.fixture"), "fine\n");
  EXPECT_EQ(ReadAll(dir / "c.fixture.bak"), "fine\n");
  EXPECT_EQ(ReadAll(dir / "a.fixture"), "fail-load\n");
  EXPECT_FALSE(fs::exists(dir / "a.fixture.bak"));
}

// Catches a module folder not found from the tool's own place (a copy of the tool away from the build
// tree must not find the build's modules), and a run without any module that is not told.
TEST(ToolModules, ToolFindsTheModulesBesideItself) {
  const fs::path dir = CopySamples(FreshDir());
  fs::create_directories(dir / "bin");
  fs::copy_file(ZAX_EXAMPLES_TOOL, dir / "bin" / "zaxbatchclean");
  auto run = [&](const std::string& args) {
    const std::string command = "cd '" + dir.string() + "' && env -u ZAX_MODULE_PATH bin/zaxbatchclean " +
                                args + " > tool.out 2> tool.err";
    const int raw = std::system(command.c_str());
    return ToolRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(dir / "tool.out"),
                   ReadAll(dir / "tool.err")};
  };
  const ToolRun alone = run("Plate.ZAXPART");
  EXPECT_EQ(alone.status, 2);
  EXPECT_EQ(alone.err, "zaxbatchclean: no rule module found (see --module-path)\n");
  EXPECT_NE(run("--print-config").out.find("\nmodules: none\n"), std::string::npos);
  // The same layout as an installation: <prefix>/bin and <prefix>/lib/zaxbatchclean/modules.
  const fs::path modules = dir / fs::path(ZAX_TOOL_MODULE_SUBDIR);
  fs::create_directories(modules);
  fs::copy_file(ZAX_SAMPLE_MODULE, modules / "ZAXSampleRuleModule.so");
  const ToolRun beside = run("Plate.ZAXPART");
  EXPECT_EQ(beside.status, 0) << beside.err;
  EXPECT_EQ(beside.err, "");
}

// Catches a save that a module breaks half-way and that damages the document, leaves the partial file
// behind, or is not told.
TEST(ToolModules, FailedModuleSaveLeavesTheDocumentWhole) {
  const fs::path dir = FreshDir();
  WriteAll(dir / "x.fixture", "fail-save\nthe user's content\n");
  const ToolRun run =
      Tool(dir, "--module-path '" + Fixtures("good") + "' --output-dir out --clean --quiet x.fixture");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("zaxbatchclean: cannot save 'x.fixture': "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(": the fixture's write broke\n"), std::string::npos) << run.err;
  EXPECT_EQ(ReadAll(dir / "x.fixture"), "fail-save\nthe user's content\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // No backup either: the original becomes the backup only once the new content is complete.
  EXPECT_EQ(names, (std::vector<std::string>{"out", "tool.err", "tool.out", "x.fixture"}));
  EXPECT_TRUE(fs::exists(dir / "out" / "x.fixture.report.txt"));
}

// Catches SARIF results without the object's line that the module knows.
TEST(ToolModules, SarifRegionHoldsTheObjectLine) {
  const fs::path dir = CopySamples(FreshDir());
  const ToolRun run = Tool(dir, "--sarif out.sarif " + Common() + " Bracket.ZAXPART");
  ASSERT_EQ(run.status, 1) << run.err;
  const nlohmann::json log = nlohmann::json::parse(ReadAll(dir / "out.sarif"), nullptr, false);
  ASSERT_FALSE(log.is_discarded());
  const std::string text = ReadAll(dir / "Bracket.ZAXPART");
  int checked = 0;
  for (const auto& result : log["runs"][0]["results"]) {
    const auto& location = result["locations"][0];
    if (location["logicalLocations"][0]["kind"] != "object") continue;
    const std::string name = location["logicalLocations"][0]["name"];
    SCOPED_TRACE(name);
    ASSERT_TRUE(location["physicalLocation"].contains("region")) << location.dump();
    const int line = location["physicalLocation"]["region"]["startLine"];
    // The line holds "object <name> ...": count the lines of the file up to it.
    std::istringstream in(text);
    std::string row;
    for (int n = 1; n <= line && std::getline(in, row); ++n) {
    }
    EXPECT_EQ(row.rfind("object ", 0), 0u) << row;
    EXPECT_NE(row.find(name), std::string::npos) << row;
    ++checked;
  }
  EXPECT_GE(checked, 3);
}

// Catches an HTML page whose overview disagrees with the run's summary, that loses a document, whose
// chart misses a code or miscounts it, or that no browser renders; leaves a screenshot in the build
// folder (html-report.png) for a person to look at.
TEST(ExampleTool, HtmlPageOverviewAndChartsInAHeadlessBrowser) {
  std::string chromium;
  for (const char* name : {"chromium", "chromium-browser"}) {
    if (std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0) {
      chromium = name;
      break;
    }
  }
  if (chromium.empty()) GTEST_SKIP() << "no chromium on PATH: the HTML page is not checked in a browser";
  const fs::path dir = CopySamples(FreshDir());
  const ToolRun run = Tool(dir, "--clean --html page.html " + Common() + " .");
  ASSERT_EQ(run.status, 1) << run.err;

  const fs::path profile = FreshDir();
  const std::string browser =
      chromium + " --headless --disable-gpu --no-first-run --disable-background-networking" +
      " --disable-component-update --disable-sync" + (getuid() == 0 ? " --no-sandbox" : "") +
      " --user-data-dir='" + profile.string() + "' ";
  const std::string url = "'file://" + (dir / "page.html").string() + "'";
  ASSERT_EQ(
      std::system(
          (browser + "--dump-dom " + url + " > '" + (dir / "dom.html").string() + "' 2> /dev/null").c_str()),
      0);
  const std::string dom = ReadAll(dir / "dom.html");
  ASSERT_NE(dom.find("</html>"), std::string::npos);

  // The overview's figures are the summary's.
  std::smatch total;
  ASSERT_TRUE(std::regex_search(
      run.out, total,
      std::regex(R"(total: (\d+) documents, (\d+) found, (\d+) fixable, (\d+) corrected, (\d+) remaining)")));
  const char* figures[] = {"documents", "found", "fixable", "corrected", "remaining"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(figures[i]);
    std::smatch value;
    ASSERT_TRUE(
        std::regex_search(dom, value, std::regex(std::string("data-figure=\"") + figures[i] + "\">(\\d+)<")));
    EXPECT_EQ(value[1].str(), total[i + 1].str());
  }
  // One folding section per document.
  for (const char* sample : kSamples) {
    EXPECT_NE(dom.find(std::string("<details class=\"zax-document\" data-document=\"./") + sample + "\""),
              std::string::npos)
        << sample;
  }
  // One bar per code in the code chart, with the summary's count of that code.
  const std::regex codeRow(R"(^([A-Z]+_\d+) +(\d+) +\d+ +\d+ +\d+$)");
  std::istringstream lines(run.out);
  std::string line;
  int codes = 0;
  while (std::getline(lines, line)) {
    std::smatch row;
    if (!std::regex_match(line, row, codeRow)) continue;
    ++codes;
    EXPECT_NE(
        dom.find("<g class=\"bar\" data-code=\"" + row[1].str() + "\" data-count=\"" + row[2].str() + "\">"),
        std::string::npos)
        << line;
  }
  EXPECT_EQ(codes, 6);
  EXPECT_NE(dom.find("id=\"chart-domains\""), std::string::npos);
  EXPECT_EQ(dom.find("<script"), std::string::npos);

  const fs::path shot =
      fs::path(getenv("TEST_TMPDIR") != nullptr ? getenv("TEST_TMPDIR") : "/tmp") / "html-report.png";
  fs::remove(shot);
  ASSERT_EQ(std::system((browser + "--window-size=1280,1600 --screenshot='" + shot.string() + "' " + url +
                         " > /dev/null 2>&1")
                            .c_str()),
            0);
  EXPECT_GT(fs::file_size(shot), 10000u) << shot;
  std::printf("screenshot of the HTML page: %s\n", shot.c_str());
}

// Catches a JSON result that drifts from the run it describes (summary, per-code counts, findings) or
// from its published schema (checked with python3-jsonschema when it is installed).
TEST(ExampleTool, JsonResultReadsBackAndFollowsItsSchema) {
  const fs::path textDir = CopySamples(FreshDir());
  const ToolRun text = Tool(textDir, "--clean " + Common() + " .");
  const fs::path dir = CopySamples(FreshDir());
  const ToolRun run = Tool(dir, "--clean --format json --json result.json " + Common() + " .");
  ASSERT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, ReadAll(dir / "result.json"));
  EXPECT_EQ(run.out.find("===="), std::string::npos) << "text reports mixed into the JSON output";
  const nlohmann::json result = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_FALSE(result.is_discarded()) << run.out;
  EXPECT_EQ(result["schema"], "zaxbatchclean-result");
  EXPECT_EQ(result["schemaVersion"], 1);
  EXPECT_EQ(result["exitCode"], run.status);
  const nlohmann::json& summary = result["summary"];
  const std::string total = "total: " + std::to_string(summary["documents"].get<int>()) + " documents, " +
                            std::to_string(summary["found"].get<int>()) + " found, " +
                            std::to_string(summary["fixable"].get<int>()) + " fixable, " +
                            std::to_string(summary["corrected"].get<int>()) + " corrected, " +
                            std::to_string(summary["remaining"].get<int>()) + " remaining";
  EXPECT_NE(text.out.find(total + "\n"), std::string::npos) << total;
  for (const nlohmann::json& row : summary["byCode"]) {
    char line[128];
    std::snprintf(line, sizeof line, "%-8s %6d %8d %10d %10d\n", row["code"].get<std::string>().c_str(),
                  row["found"].get<int>(), row["fixable"].get<int>(), row["corrected"].get<int>(),
                  row["remaining"].get<int>());
    EXPECT_NE(text.out.find(line), std::string::npos) << line;
  }
  int findings = 0;
  for (const nlohmann::json& document : result["documents"])
    findings += static_cast<int>(document["findings"].size());
  EXPECT_EQ(findings, summary["found"].get<int>());

  if (std::system("/usr/bin/python3 -c 'import jsonschema' > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3-jsonschema is not installed: the JSON result was not checked against its schema";
  }
  const std::string check =
      "/usr/bin/python3 -c 'import json,sys,jsonschema; jsonschema.validate(json.load(open(sys.argv[1])), "
      "json.load(open(sys.argv[2])))' '" +
      (dir / "result.json").string() + "' '" + ZAX_EXAMPLES_SOURCE_DIR +
      "/../docs/schemas/zaxbatchclean-result-1.schema.json'";
  EXPECT_EQ(std::system(check.c_str()), 0) << check;
}

// Catches a configuration file that is not read, that overrides the command line, that accepts a
// misspelt key, or a --print-config that does not say where a value came from.
TEST(ExampleTool, ConfigurationFileAndWhereEachValueCameFrom) {
  const fs::path dir = FreshDir();
  WriteAll(dir / "zaxbatchclean.toml", "select = [\"OBM\"]\nseverity = [1, 2]\nrepository = \"TARVIN\"\n");
  const ToolRun run = Tool(dir, "--print-config --repository File");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("repository: File\n"), std::string::npos) << run.out;  // the command line wins
  EXPECT_NE(run.out.find("configuration file: zaxbatchclean.toml\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  repository = File (command line)\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  select = OBM (config file zaxbatchclean.toml)\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  severity = 1,2 (config file zaxbatchclean.toml)\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  sarif = - (default)\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("active codes (6): OBM_2 OBM_3 OBM_9 OBM_10 OBM_11 OBM_13\n"), std::string::npos)
      << run.out;

  WriteAll(dir / "other.toml", "selectt = [\"OBM\"]\n");
  const ToolRun typo = Tool(dir, "--print-config --config other.toml");
  EXPECT_EQ(typo.status, 2);
  EXPECT_NE(typo.err.find("selectt"), std::string::npos) << typo.err;
  const ToolRun missing = Tool(dir, "--print-config --config nowhere.toml");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("nowhere.toml"), std::string::npos) << missing.err;
}
