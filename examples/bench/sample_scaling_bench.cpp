// Scaling of the sample module: the time to load, check, clean and lay out for saving a document of
// 5,000 objects and of 50,000 objects (10 % of them carrying an earlier object's name, with ghost
// links, malformed names, negative lengths and links to renamed objects), and their ratio. A module
// linear in the document's size gives about 10; a name lookup that walks the objects gives about 100.
//
//   sample_scaling_bench [--max-ratio R]   # exit 1 when the ratio exceeds R (used as a timing test)
//   sample_scaling_bench --objects N M     # other sizes (e.g. 50000 100000: past the caches' size)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// Seconds for one load, check, clean and save layout of `text`; `violations` receives the count.
double Run(const std::string& text, int& violations) {
  const auto start = std::chrono::steady_clock::now();

  std::string error;
  ZAXSampleDocument* document = ZAXSampleParseDocument("Scale.ZAXPART", text, error);
  if (document == nullptr) {
    std::fprintf(stderr, "sample_scaling_bench: %s\n", error.c_str());
    std::exit(2);
  }
  {
    ZAXCheckReport report(nullptr, 1, 0);
    report.SetChkRepReportFormat(75186);  // neither text nor HTML: the module's work is measured
    report.BuildListOfErrors(ZAXUnicodeString("File"), nullptr);
    report.SetDocument(document);
    report.SetZAXDoc(document);
    violations = ZAXExampleRunChecks(&report, document);
    report.LaunchClean();
  }
  (void)MarkAfterRUX(document);
  const std::string saved = ZAXSampleRenderDocument(*document, text);
  document->Release();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (saved.size() < text.size() / 2) std::exit(2);  // keeps the layout step from being optimised away
  return seconds;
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
  const std::string small = MakeDocument(smallCount), large = MakeDocument(largeCount);
  // The best of several rounds, the two sizes alternating so that a change of the machine's load
  // between them does not bias the ratio.
  double smallSeconds = 1e300, largeSeconds = 1e300;
  for (int round = 0; round < 4; ++round) {
    smallSeconds = std::min(smallSeconds, Run(small, smallViolations));
    largeSeconds = std::min(largeSeconds, Run(large, largeViolations));
  }
  const double ratio = largeSeconds / smallSeconds;
  std::printf(
      "sample module load+check+clean+save layout: %d objects %.2f ms (%d violations), %d objects %.2f ms "
      "(%d "
      "violations), ratio %.2f\n",
      smallCount, smallSeconds * 1e3, smallViolations, largeCount, largeSeconds * 1e3, largeViolations,
      ratio);
  if (maxRatio > 0 && ratio > maxRatio) {
    std::printf("ratio %.2f exceeds %.2f: the module is not linear in the document's size\n", ratio,
                maxRatio);
    return 1;
  }
  return 0;
}
