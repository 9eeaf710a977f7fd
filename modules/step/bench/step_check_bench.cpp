// Benchmark of the STEP module's whole check (read into XCAF, every rule, the check report) against
// what a user would write instead with Open CASCADE alone: STEPControl_Reader (read and transfer the
// roots) plus BRepCheck_Analyzer on the shape, measured in the same run on the same files: the real
// files of ../shared/data/step (when present) and two generated parts of about 10^4 and 10^5 faces.
//
// After the Google Benchmark table it prints, for each file, both times, their ratio, the faces per
// second of our check, and the time per face of the 10^5-face part against the 10^4-face part.
// Run time is bounded: one iteration per large file, three per small one.
#include "ZAXStepOcctGuid.h"  // first: see there

#include <benchmark/benchmark.h>
#include <BRepCheck_Analyzer.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ZAXCheckReport.h"
#include "ZAXListValZAXUnicodeString.h"
#include "ZAXStepDefects.h"
#include "ZAXStepDocument.h"
#include "ZAXStepModule.h"

namespace {

namespace fs = std::filesystem;

void Ignore(void*, const char*, size_t) {}

// Our whole check of `path`: load through the module, a report with every active code of "File",
// every rule, the full check report. Answers the number of violations.
int OurCheck(const std::string& path) {
  const ZAXRuleModule* module = zax_step::ModuleDescription(ZAX_RULE_MODULE_INTERFACE_VERSION);
  const ZAXRuleModuleSettings settings{0, nullptr};
  ZAXDocument* document = module->load(path.c_str(), &settings, Ignore, nullptr);
  if (document == nullptr) return -1;
  int found = 0;
  {
    ZAXCheckReport report(nullptr, 1, 0);
    report.SetChkRepReportFormat(1);
    report.SetRUXMode(1);
    report.SetDocument(document);
    report.SetZAXDoc(document);
    report.BuildListOfErrors(ZAXUnicodeString("File"), nullptr);
    found = module->runChecks(&report, document, &settings, Ignore, nullptr);
    report.WriteAfterCheck(0);
    benchmark::DoNotOptimize(report.GetReportandFlush(0, 1).Size());
  }
  document->Release();
  return found;
}

// The baseline: Open CASCADE's plain reader and its shape checker.
bool Baseline(const std::string& path) {
  STEPControl_Reader reader;
  if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return false;
  reader.TransferRoots();
  const TopoDS_Shape shape = reader.OneShape();
  if (shape.IsNull()) return true;  // an assembly node without geometry: nothing to analyse
  BRepCheck_Analyzer analyzer(shape);
  benchmark::DoNotOptimize(analyzer.IsValid());
  return true;
}

int FaceCount(const std::string& path) {
  STEPControl_Reader reader;
  if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return 0;
  reader.TransferRoots();
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(reader.OneShape(), TopAbs_FACE, faces);
  return faces.Extent();
}

struct File {
  std::string name;
  std::string path;
  int faces = 0;
  int iterations = 3;
  // The file references others: the XCAF reader reads them too, the baseline's reader does not, so
  // its ratio measures different work and is printed apart from the goal.
  bool references = false;
};

// Seconds per iteration of each benchmark, by name, as the reporter saw them.
std::map<std::string, double> g_seconds;

class Reporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations > 0)
        g_seconds[run.benchmark_name().substr(0, run.benchmark_name().find("/iterations:"))] =
            run.real_accumulated_time / static_cast<double>(run.iterations);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

std::vector<File> Files(const fs::path& generated) {
  std::vector<File> files;
  const fs::path real = ZAX_STEP_DATA_DIR;
  if (fs::is_directory(real)) {
    for (const char* name : {"as1-oc-214.stp", "dm1-id-214.stp", "io1-cm-214.stp", "s1_pe_214/s1_pe_214.stp",
                             "s1_pe_214/main_body_back_prt.stp"}) {
      if (fs::exists(real / name))
        files.push_back(
            File{name, (real / name).string(), 0, 3, std::string(name) == "s1_pe_214/s1_pe_214.stp"});
    }
  } else {
    std::printf("real STEP files not found in %s: only the generated parts are measured\n",
                ZAX_STEP_DATA_DIR);
  }
  fs::create_directories(generated);
  for (const int boxes : {1667, 16667}) {
    const fs::path path = generated / ("boxes-v2-" + std::to_string(boxes) + ".stp");
    if (!fs::exists(path) && !zax_step_defects::WriteManyBoxes(path.string(), boxes)) continue;
    files.push_back(File{"generated " + std::to_string(boxes * 6) + " faces", path.string(), boxes * 6,
                         boxes > 5000 ? 1 : 2});
  }
  for (File& file : files) {
    if (file.faces == 0) file.faces = FaceCount(file.path);  // the real files; the generated ones are known
  }
  return files;
}

void PrintSummary(const std::vector<File>& files) {
  std::printf("\n%-34s %10s %12s %12s %7s %12s\n", "file", "faces", "ours ms", "baseline ms", "ratio",
              "faces/s");
  std::map<int, double> perFace;  // faces -> our seconds per face, for the generated parts
  double worst = 0;
  std::string worstFile;
  for (const File& file : files) {
    const double ours = g_seconds["ours/" + file.name];
    const double base = g_seconds["baseline/" + file.name];
    if (base > 0 && ours / base > worst && !file.references) {
      worst = ours / base;
      worstFile = file.name;
    }
    std::printf("%-34s %10d %12.1f %12.1f %7.2f %12.0f%s\n", file.name.c_str(), file.faces, ours * 1e3,
                base * 1e3, base > 0 ? ours / base : 0.0, ours > 0 ? file.faces / ours : 0.0,
                file.references ? "  (also reads its referenced files; not in the goal)" : "");
    if (file.name.rfind("generated", 0) == 0 && file.faces > 0) perFace[file.faces] = ours / file.faces;
  }
  std::printf("STEP check: worst ratio %.3f (%s) over %zu files (goal <= 1.5)\n", worst, worstFile.c_str(),
              files.size());
  if (perFace.size() == 2) {
    const double small = perFace.begin()->second;
    const double large = perFace.rbegin()->second;
    std::printf(
        "STEP check time per face, %d faces against %d faces: %.3f (goal <= 1.3); %.0f faces/s at %d\n",
        perFace.rbegin()->first, perFace.begin()->first, small > 0 ? large / small : 0.0,
        large > 0 ? 1 / large : 0.0, perFace.rbegin()->first);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::vector<File> files = Files(fs::temp_directory_path() / "zax_step_bench");
  for (const File& file : files) {
    benchmark::RegisterBenchmark(("baseline/" + file.name).c_str(),
                                 [path = file.path](benchmark::State& state) {
                                   for (auto _ : state) benchmark::DoNotOptimize(Baseline(path));
                                 })
        ->Iterations(file.iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("ours/" + file.name).c_str(),
                                 [path = file.path, faces = file.faces](benchmark::State& state) {
                                   for (auto _ : state) benchmark::DoNotOptimize(OurCheck(path));
                                   state.counters["faces/s"] = benchmark::Counter(
                                       faces, benchmark::Counter::kIsIterationInvariantRate);
                                 })
        ->Iterations(file.iterations)
        ->Unit(benchmark::kMillisecond);
  }
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(files);
  benchmark::Shutdown();
  return 0;
}
