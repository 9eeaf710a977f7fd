// Cost of the batch tool's check per document against reading and parsing the same documents alone,
// measured in the same run on a generated corpus of sample documents.
//
// The check is what the tool does for one document of a check-only run (ZAXBatchProcess), with the
// libraries and the example rule module called directly: load the document, open a report on a report
// file, set it up (batch mode, documentation links, BuildListOfErrors for "File"), run the module's
// checks, gather each violation (code, severity, fixable flag, both messages, the object's name and
// line, as the module describes it), write the text report (WriteAfterCheck), take it back joined
// (GetJoinedReportandFlush, copied into the tool's string), ask the document guard, count what remains per
// code, drop the report and release the document. The tool's own file work around it (finding the documents,
// the safe replacement of each report file, its standard output) is not part of this model. The baseline
// loads and releases each document and nothing else. Both loops run over the same files in each repetition,
// in alternating order; the figures are medians over the repetitions, and the ratio is the median of the
// ratios of each repetition (the machine's speed drifts less within one repetition than over the run). Goal:
// check per document at most 2.5 times load and parse per document.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "SampleCorpusText.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckRule.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXExampleRules.h"
#include "ZAXListPtrZAXBaseUnknown.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXSampleDocument.h"
#include "ZAXSampleDocumentIO.h"
#include "ZAXSampleObject.h"

namespace {

using Clock = std::chrono::steady_clock;

// User CPU time of the process so far, in microseconds.
double UserMicroseconds() {
  rusage usage{};
  (void)getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec) * 1e6 + static_cast<double>(usage.ru_utime.tv_usec);
}

constexpr int kDocuments = 200;
constexpr int kRepetitions = 21;

std::string DocumentText(int d) { return ZAXBenchSampleDocumentText(d); }

// The folder that receives the corpus: $TMPDIR; without it /dev/shm when it is a folder, else /tmp. On a
// shared virtual machine the latency of creating a file on its disk moves from 20 to 400 us with the
// other work, which would swamp what is measured here; the time of that file work alone is printed too.
std::string CorpusParent() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && *tmp != '\0') return tmp;
  std::error_code error;
  return std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "/tmp";
}

// The corpus in a new folder of CorpusParent(), removed at the end. The report files are written beside
// the documents, as the tool does.
struct Corpus {
  Corpus() {
    std::string pattern = CorpusParent() + "/zaxbatchbench.XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (made == nullptr) return;
    folder = made;
    for (int d = 0; d < kDocuments; ++d) {
      const std::string path = folder + "/Part" + std::to_string(d) + ".ZAXPART";
      std::ofstream(path, std::ios::binary) << DocumentText(d);
      documents.push_back(path);
    }
  }
  ~Corpus() {
    std::error_code error;
    if (!folder.empty()) std::filesystem::remove_all(folder, error);
  }
  std::string folder;
  std::vector<std::string> documents;
};

// Load and parse alone: the document is read, parsed and released.
bool LoadOnly(const std::string& path) {
  std::string error;
  ZAXSampleDocument* document = ZAXSampleLoadDocument(path, error);
  if (document == nullptr) return false;
  benchmark::DoNotOptimize(document);
  document->Release();
  return true;
}

// One violation as the tool gathers it from the report and the module's description of its object.
struct Violation {
  std::string code;
  short severity = 0;
  bool fixable = false;
  std::string shortMessage;
  std::string message;
  std::string objectName;
  long line = 0;
  bool documentLevel = false;
};

// The violations registered in `report`, with their objects' names and lines as the sample module's
// description gives them.
std::vector<Violation> Gather(ZAXCheckReport& report, ZAXSampleDocument* document) {
  std::vector<Violation> violations;
  ZAXListPtrZAXCheckRule* rules = report.GetRuleList();
  ZAXListPtrZAXBaseUnknown* objects = report.GetObjectList();
  for (int i = 1; rules != nullptr && objects != nullptr && i <= rules->Size() && i <= objects->Size(); ++i) {
    ZAXCheckRule* rule = (*rules)[i];
    if (rule == nullptr) continue;
    Violation v;
    v.code = rule->GetRuleCode().ConvertToChar();
    v.severity = rule->GetSeverity();
    v.fixable = rule->IsFixable() != 0;
    v.shortMessage = rule->GetShortMessage().ConvertToChar();
    v.message = rule->GetErrorMessage().ConvertToChar();
    ZAXBaseUnknown* object = (*objects)[i];
    if (object != nullptr && object->IsAKindOf("ZAXSampleObject") != 0 &&
        static_cast<const ZAXSampleObject*>(object)->GetDocument() == document) {
      const auto* sample = static_cast<const ZAXSampleObject*>(object);
      v.objectName = sample->GetName();
      v.line = sample->GetLine();
    } else {
      v.documentLevel = true;
    }
    violations.push_back(std::move(v));
  }
  return violations;
}

// One document of a check-only batch run, as the tool configures its report. Answers the number of
// violations registered, or -1 when the document does not load.
int Check(const std::string& path, std::size_t& reportBytes) {
  std::string error;
  ZAXSampleDocument* document = ZAXSampleLoadDocument(path, error);
  if (document == nullptr) return -1;
  int registered = 0;
  {
    const std::string reportFile = path + ".report.txt";
    ZAXCheckReport report(reportFile.c_str(), 0, 0);
    report.SetChkRepReportFormat(1);  // text only
    report.SetDocument(document);
    report.SetZAXDoc(document);
    report.SetRUXMode(1);
    report.SetDocPath(ZAXUnicodeString(""), ZAXUnicodeString(""));
    ZAXUnicodeString repository("File");
    (void)GetValidRepositoryName(repository);
    report.BuildListOfErrors(repository, nullptr);
    (void)ZAXExampleRunChecks(&report, document);
    registered = report.GetNbRules();
    const std::vector<Violation> violations = Gather(report, document);
    report.WriteAfterCheck(0);
    const std::string text = report.GetJoinedReportandFlush(0, 0).Utf8();
    reportBytes += text.size();
    ZAXListValZAXUnicodeString modified;
    (void)report.IsObjModifiedInCheckMode(modified);
    // What remains per code (without a clean, every violation).
    std::vector<std::pair<std::string, int>> remaining;
    for (const Violation& v : violations) {
      auto found =
          std::find_if(remaining.begin(), remaining.end(),
                       [&v](const std::pair<std::string, int>& entry) { return entry.first == v.code; });
      if (found != remaining.end()) {
        ++found->second;
      } else {
        remaining.emplace_back(v.code, 1);
      }
    }
    benchmark::DoNotOptimize(remaining.data());
  }
  document->Release();
  return registered;
}

// For the record, not the goal: the file work of the check alone, that is creating each report file
// beside its document and appending `bytes` to it.
void AppendOnly(const std::string& path, std::size_t bytes) {
  const std::string text(bytes, 'x');
  std::FILE* file = std::fopen((path + ".report.txt").c_str(), "ab");
  if (file == nullptr) return;
  (void)std::fwrite(text.data(), 1, text.size(), file);
  (void)std::fclose(file);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

struct Figures {
  double loadUs = 0, checkUs = 0, appendUs = 0, ratio = 0;
  double loadUserUs = 0, checkUserUs = 0;  // user CPU time alone, without the kernel's file work
  int violations = 0;
  std::size_t reportBytes = 0;
  std::string folder;
};
Figures& Results() {
  static Figures figures;
  return figures;
}

void CheckVersusLoad(benchmark::State& state) {
  const Corpus corpus;
  if (corpus.documents.empty()) {
    state.SkipWithError("cannot make the corpus");
    return;
  }
  Results().folder = corpus.folder.substr(0, corpus.folder.rfind('/'));
  std::vector<double> load, check, append, loadUser, checkUser;
  bool checkFirst = false;
  for (auto _ : state) {
    for (int r = 0; r < kRepetitions; ++r) {
      for (const std::string& path : corpus.documents) std::filesystem::remove(path + ".report.txt");
      int violations = 0;
      std::size_t bytes = 0;
      const auto runLoad = [&] {
        const double user = UserMicroseconds();
        const Clock::time_point start = Clock::now();
        for (const std::string& path : corpus.documents) {
          if (!LoadOnly(path)) state.SkipWithError("a document did not load");
        }
        load.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kDocuments);
        loadUser.push_back((UserMicroseconds() - user) / kDocuments);
      };
      const auto runCheck = [&] {
        const double user = UserMicroseconds();
        const Clock::time_point start = Clock::now();
        for (const std::string& path : corpus.documents) violations += Check(path, bytes);
        check.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kDocuments);
        checkUser.push_back((UserMicroseconds() - user) / kDocuments);
      };
      if (checkFirst) {
        runCheck();
        runLoad();
      } else {
        runLoad();
        runCheck();
      }
      checkFirst = !checkFirst;
      Results().violations = violations;
      for (const std::string& path : corpus.documents) std::filesystem::remove(path + ".report.txt");
      const Clock::time_point start = Clock::now();
      for (const std::string& path : corpus.documents) AppendOnly(path, bytes / corpus.documents.size());
      append.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kDocuments);
      Results().reportBytes = bytes;
    }
  }
  Results().loadUs = Median(load);
  Results().checkUs = Median(check);
  Results().appendUs = Median(append);
  Results().loadUserUs = Median(loadUser);
  Results().checkUserUs = Median(checkUser);
  std::vector<double> ratios;
  for (std::size_t i = 0; i < load.size() && i < check.size(); ++i) ratios.push_back(check[i] / load[i]);
  Results().ratio = Median(ratios);
  state.counters["load_us"] = Results().loadUs;
  state.counters["check_us"] = Results().checkUs;
  state.counters["ratio"] = Results().ratio;
  if (Results().violations <= 0) state.SkipWithError("the checks registered nothing");
}

}  // namespace

int main(int argc, char** argv) {
  ZAXExampleRegisterCleaners();
  benchmark::RegisterBenchmark("Batch/CheckVersusLoad", CheckVersusLoad)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const Figures& f = Results();
  std::printf(
      "\nbatch check: %.1f us/document, load and parse alone %.1f us/document, ratio %.2f (goal <= 2.5); "
      "%d documents, %d violations, %zu report bytes per pass, corpus in %s\n"
      "of the check, creating and appending the report files alone: %.1f us/document\n"
      "user CPU time alone (getrusage, split by the kernel's tick sampling): check %.1f us/document, load "
      "and "
      "parse %.1f us/document, ratio %.2f\n",
      f.checkUs, f.loadUs, f.ratio, kDocuments, f.violations, f.reportBytes, f.folder.c_str(), f.appendUs,
      f.checkUserUs, f.loadUserUs, f.checkUserUs / f.loadUserUs);
  return 0;
}
