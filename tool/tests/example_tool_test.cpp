// Tests of the batch tool zaxbatchclean as a user meets it: the golden reports of the sample
// documents, the SARIF log read back against the report, the configuration it prints, its answers to
// bad input, and its HTML page rendered by a real browser.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kDate = "December 22 2026";
const std::string kDocPath = "https://docs.zax.example/checkrep/ErrorCodes.html";
const char* kSamples[] = {"Bracket.ZAXPART", "Gearbox.ZAXPRODUCT", "Plate.ZAXPART", "Untitled.ZAXPART"};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A fresh folder under the test's temporary folder.
fs::path FreshDir() {
  const char* base = getenv("TEST_TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/zaxbatch.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const char* made = mkdtemp(name.data());
  EXPECT_NE(made, nullptr);
  return made != nullptr ? fs::path(made) : fs::path("/tmp");
}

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

// Runs the tool in `dir` with `args` (a shell word list).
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
    const ToolRun run = Tool(dir, "--clean --no-backup " + Common() + " " + sample);
    EXPECT_EQ(run.err, "");
    const std::string report = ReadAll(dir / (std::string(sample) + ".report.txt"));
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
  const ToolRun run = Tool(dir, "--clean --sarif out.sarif " + Common() + " .");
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

  const char* levels[] = {"note", "warning", "error", "error"};
  std::size_t next = 0;
  const nlohmann::json& results = sarifRun["results"];
  for (const char* sample : kSamples) {
    SCOPED_TRACE(sample);
    const std::string report = ReadAll(dir / (std::string(sample) + ".report.txt"));
    for (const ReportedError& error : CheckReportErrors(report)) {
      SCOPED_TRACE(error.code + ": " + error.message);
      ASSERT_LT(next, results.size());
      const nlohmann::json& result = results[next++];
      EXPECT_EQ(result["ruleId"], error.code);
      EXPECT_EQ(rules[result["ruleIndex"].get<int>()]["id"], error.code);
      EXPECT_EQ(result["message"]["text"], error.message);
      ASSERT_GE(error.severity, 0);
      EXPECT_EQ(result["level"], levels[error.severity]);
      EXPECT_EQ(result["properties"]["severity"], error.severity);
      EXPECT_EQ(result["properties"]["fixable"], error.fixable);
      EXPECT_EQ(result["properties"]["corrected"],
                error.fixable);  // every fixable sample violation is repaired
      const nlohmann::json& location = result["locations"][0];
      const std::string uri = location["physicalLocation"]["artifactLocation"]["uri"];
      EXPECT_EQ(uri.substr(0, 7), "file://");
      EXPECT_EQ(uri.substr(uri.size() - std::string(sample).size()), sample);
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
  ASSERT_EQ(lines.size(), 5u) << run.out;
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
