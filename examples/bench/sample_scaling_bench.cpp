// Scaling of the sample module: the time to load, check, clean and lay out for saving a document of
// 5,000 objects and of 50,000 objects (10 % of them carrying an earlier object's name, with ghost
// links, malformed names, negative lengths and links to renamed objects), and their ratio. A module
// linear in the document's size gives about 10; a name lookup that walks the objects gives about 100.
//
//   sample_scaling_bench [--max-ratio R]   # exit 1 when the ratio exceeds R (used as a timing test)
//   sample_scaling_bench --objects N M     # other sizes (e.g. 50000 100000: past the caches' size)
//   sample_scaling_bench --rounds K        # K alternating rounds (9 by default) give the medians
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ZAXCheckReport.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXExampleRules.h"
#include "ZAXSampleDocumentIO.h"

namespace {

// A document of `count` objects with every kind of fault the rules know.
std::string MakeDocument(int count) {
  std::string text = "ZAXSAMPLE 1\npropertyset ZAXSummaryInformation\n  short ObjectCount = 1\nend\n";
  for (int i = 0; i < count; ++i) {
    // 10 % of the objects take the name of the object before them.
    const std::string name = (i % 10 == 9)    ? "Pad." + std::to_string(i - 1)
                             : (i % 100 == 3) ? "\"bad name " + std::to_string(i) + "\""
                                              : "Pad." + std::to_string(i);
    text += "object " + name + (i % 7 == 0 ? " Parameter\n" : " Pad\n");
    text += i % 7 == 0 ? "  property value = " + std::string(i % 14 == 0 ? "12" : "none") + "\n"
                       : "  property length = " + std::string(i % 5 == 0 ? "-" : "") +
                             std::to_string(i % 90 + 1) + "\n";
    if (i > 0) text += "  link previous -> Pad." + std::to_string(i - 1) + "\n";
    if (i % 100 == 4) text += "  link profile -> \"bad name " + std::to_string(i - 1) + "\"\n";
    if (i % 50 == 0) text += "  link ghost -> Gone." + std::to_string(i) + "\n";
    text += "end\n";
  }
  return text;
}

// The phases of one run, in seconds: load, check, clean, the report's release, the save layout and
// the document's release.
struct Phases {
  static constexpr int kCount = 6;
  static constexpr const char* kNames[kCount] = {"load",           "check",  "clean",
                                                 "report release", "layout", "document release"};
  double seconds[kCount] = {};
  double Total() const {
    double total = 0;
    for (double s : seconds) total += s;
    return total;
  }
};

// One load, check, clean and save layout of `text`, timed per phase; `violations` receives the count.
Phases Run(const std::string& text, int& violations) {
  Phases phases;
  auto mark = std::chrono::steady_clock::now();
  auto lap = [&](int phase) {
    const auto now = std::chrono::steady_clock::now();
    phases.seconds[phase] = std::chrono::duration<double>(now - mark).count();
    mark = now;
  };
  std::string error;
  ZAXSampleDocument* document = ZAXSampleParseDocument("Scale.ZAXPART", text, error);
  if (document == nullptr) {
    std::fprintf(stderr, "sample_scaling_bench: %s\n", error.c_str());
    std::exit(2);
  }
  lap(0);
  {
    ZAXCheckReport report(nullptr, 1, 0);
    report.SetChkRepReportFormat(75186);  // neither text nor HTML: the module's work is measured
    report.BuildListOfErrors(ZAXUnicodeString("File"), nullptr);
    report.SetDocument(document);
    report.SetZAXDoc(document);
    violations = ZAXExampleRunChecks(&report, document);
    lap(1);
    report.LaunchClean();
    lap(2);
  }
  lap(3);
  (void)MarkAfterRUX(document);
  const std::string saved = ZAXSampleRenderDocument(*document, text);
  lap(4);
  document->Release();
  lap(5);
  if (saved.size() < text.size() / 2) std::exit(2);  // keeps the layout step from being optimised away
  return phases;
}

// The heap the process holds, in bytes (glibc's count of blocks in use, mapped ones included).
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The memory one load, check and clean of `text` leaves in use, per object and per violation, in an
// untimed run: the document with its layout and name index (after the check, which builds the
// index), and the report's growth by the check and by the clean. What a run's walks read, against
// the caches' sizes; the arenas' counts include the unused part of their last block.
void PrintFootprint(const std::string& text, int objects) {
  std::string error;
  const std::size_t before = HeapInUse();
  ZAXSampleDocument* document = ZAXSampleParseDocument("Scale.ZAXPART", text, error);
  if (document == nullptr) std::exit(2);
  const std::size_t loaded = HeapInUse();
  (void)document->FindObject("");  // builds the name index
  const std::size_t indexed = HeapInUse();
  std::size_t checked = 0, cleaned = 0;
  int violations = 0;
  {
    ZAXCheckReport report(nullptr, 1, 0);
    report.SetChkRepReportFormat(75186);
    report.BuildListOfErrors(ZAXUnicodeString("File"), nullptr);
    report.SetDocument(document);
    report.SetZAXDoc(document);
    const std::size_t reported = HeapInUse();
    violations = ZAXExampleRunChecks(&report, document);
    checked = HeapInUse() - reported;
    report.LaunchClean();
    cleaned = HeapInUse() - reported - checked;
  }
  document->Release();
  const double n = objects, v = violations > 0 ? violations : 1;
  std::printf(
      "heap at %d objects: document and layout %.0f B/object, name index %.0f B/object; report %.0f "
      "B/violation after the check, %.0f B/violation more after the clean\n",
      objects, static_cast<double>(loaded - before) / n, static_cast<double>(indexed - loaded) / n,
      static_cast<double>(checked) / v, static_cast<double>(cleaned) / v);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  double maxRatio = 0;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--max-ratio") == 0) maxRatio = std::atof(argv[i + 1]);
  }
  SetRUXMode(1);
  ZAXExampleRegisterCleaners();
  int smallViolations = 0, largeViolations = 0;
  int smallCount = 5000, largeCount = 50000;
  for (int i = 1; i + 2 < argc; ++i) {
    if (std::strcmp(argv[i], "--objects") == 0)
      smallCount = std::atoi(argv[i + 1]), largeCount = std::atoi(argv[i + 2]);
  }
  int rounds = 9;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  const std::string small = MakeDocument(smallCount), large = MakeDocument(largeCount);
  PrintFootprint(small, smallCount);
  PrintFootprint(large, largeCount);
  // The medians of several rounds, the two sizes alternating so that a change of the machine's load
  // between them does not bias the ratio; the first round of each warms the allocator and is dropped.
  (void)Run(small, smallViolations);
  (void)Run(large, largeViolations);
  std::vector<double> smallTotals, largeTotals;
  std::vector<double> smallPhases[Phases::kCount], largePhases[Phases::kCount];
  for (int round = 0; round < rounds; ++round) {
    const Phases s = Run(small, smallViolations);
    const Phases l = Run(large, largeViolations);
    smallTotals.push_back(s.Total());
    largeTotals.push_back(l.Total());
    for (int p = 0; p < Phases::kCount; ++p) {
      smallPhases[p].push_back(s.seconds[p]);
      largePhases[p].push_back(l.seconds[p]);
    }
  }
  const double smallSeconds = Median(smallTotals), largeSeconds = Median(largeTotals);
  const double ratio = largeSeconds / smallSeconds;
  std::printf(
      "sample module load+check+clean+save layout: %d objects %.2f ms (%d violations), %d objects %.2f ms "
      "(%d "
      "violations), ratio %.2f\n",
      smallCount, smallSeconds * 1e3, smallViolations, largeCount, largeSeconds * 1e3, largeViolations,
      ratio);
  std::printf("medians of %d alternating rounds; per phase (ms, %d / %d objects, ratio):", rounds, smallCount,
              largeCount);
  for (int p = 0; p < Phases::kCount; ++p) {
    const double a = Median(smallPhases[p]), b = Median(largePhases[p]);
    std::printf("%s %s %.2f / %.2f x%.1f", p == 0 ? "" : ";", Phases::kNames[p], a * 1e3, b * 1e3,
                a > 0 ? b / a : 0.0);
  }
  std::printf("\n");
  if (maxRatio > 0 && ratio > maxRatio) {
    std::printf("ratio %.2f exceeds %.2f: the module is not linear in the document's size\n", ratio,
                maxRatio);
    return 1;
  }
  return 0;
}
