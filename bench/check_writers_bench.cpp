// Cost of the verbose check report: WriteAfterCheck(0) for 10^4, 10^5 and 10^6 errors over 300 codes, as
// text, as HTML, and as text appended to a report file in /tmp. The per-error time should not grow with
// the number of errors; the ratio per-error(10^6) / per-error(10^4) is printed after the run. A second
// pair of benchmarks times the report file append of a 10^6-error text report against writing the same
// bytes with one fwrite, and prints that ratio too.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "ZAXBaseUnknown.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportTestPeer.h"
#include "ZAXCheckRule.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCodes = 300;

std::string ReportPath(const char* tag) {
  return "/tmp/zax_check_writers_bench_" + std::to_string(getpid()) + "_" + tag + ".txt";
}

// A report with `errors` registrations over kCodes codes (every code active), built outside the timing.
// A report needs a name to write anything; `withFile` false turns its report file off.
ZAXCheckReport* BuildReport(int errors, const std::string& name, bool withFile, int format) {
  auto* report = new ZAXCheckReport(name.c_str(), withFile ? 0 : 1, 0);
  ZAXCheckReportTestPeer peer(*report);
  ZAXHashDicZAXUnicodeString*& active = peer.ActiveCodes();
  active->ApplyDelete();
  delete active;
  active = nullptr;
  peer.CreationDateAndVersion() = "2024-05-01 v1.20";
  report->SetChkRepReportFormat(format);
  report->SetDocPath("http://doc/basic.html", "http://doc/codes.html");
  auto* object = new ZAXBaseUnknown;
  for (int i = 0; i < errors; ++i) {
    auto* rule = new ZAXCheckRule;
    char code[16];
    std::snprintf(code, sizeof code, "C%04d", i % kCodes);
    rule->_RuleCode = code;
    rule->_Severity = static_cast<short>(i % 4);
    rule->_Fixable = static_cast<unsigned char>(i % 3 == 0);
    rule->_ErrorMessage = "Face is open";
    rule->_ShortMessage = "open";
    report->AddRuleAndObject(rule, object);
  }
  object->Release();
  return report;
}

std::map<std::string, double>& PerError() {
  static std::map<std::string, double> perError;
  return perError;
}

void WriteAfterCheckBench(benchmark::State& state, const char* variant, int format, bool withFile) {
  const int errors = static_cast<int>(state.range(0));
  const std::string path = ReportPath(variant);
  ZAXCheckReport* report = BuildReport(errors, path, withFile, format);
  Clock::duration total{};
  long runs = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    report->WriteAfterCheck(0);
    total += Clock::now() - start;
    ++runs;
    state.PauseTiming();
    (void)report->GetReportandFlush(0, 0);
    (void)report->GetReportandFlush(1, 1);
    (void)std::remove(path.c_str());
    state.ResumeTiming();
  }
  const double ns =
      std::chrono::duration<double, std::nano>(total).count() / static_cast<double>(runs) / errors;
  state.counters["ns_per_error"] = ns;
  PerError()[std::string(variant) + "/" + std::to_string(errors)] = ns;
  delete report;  // after the loop: not timed
}

// Both formats on (format 0), with the report file: the whole work of a check writer.
// Each size runs for at least 5 s, so that the 10^6 point is the mean of several iterations.
void BM_WriteAfterCheck_TextAndHtml(benchmark::State& state) {
  WriteAfterCheckBench(state, "text+html", 0, true);
}
void BM_WriteAfterCheck_Text(benchmark::State& state) { WriteAfterCheckBench(state, "text", 1, false); }
void BM_WriteAfterCheck_Html(benchmark::State& state) { WriteAfterCheckBench(state, "html", 2, false); }
void BM_WriteAfterCheck_TextFile(benchmark::State& state) {
  WriteAfterCheckBench(state, "textfile", 1, true);
}
BENCHMARK(BM_WriteAfterCheck_TextAndHtml)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0);
BENCHMARK(BM_WriteAfterCheck_Text)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0);
BENCHMARK(BM_WriteAfterCheck_Html)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0);
BENCHMARK(BM_WriteAfterCheck_TextFile)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0);

// ---- Report file append -----------------------------------------------------------------------------

constexpr int kAppendErrors = 1000000;

// The text report of a 10^6-error check, held by a named report without rules: its short report adds
// six elements and then appends the whole text sequence to the file.
struct AppendWorkload {
  AppendWorkload() : path(ReportPath("append")) {
    ZAXCheckReport* source = BuildReport(kAppendErrors, path, false, 1);
    source->WriteAfterCheck(0);
    ZAXListValZAXUnicodeString text = source->GetReportandFlush(0, 0);
    delete source;
    report = new ZAXCheckReport(path.c_str(), 0, 0);
    ZAXCheckReportTestPeer peer(*report);
    peer.CreationDateAndVersion() = "2024-05-01 v1.20";
    peer.TxtLines() = text;
    for (int i = 1; i <= text.Size(); ++i) joined += text[i].ConvertToChar();
    elements = text.Size();
  }
  ~AppendWorkload() {
    delete report;
    (void)std::remove(path.c_str());
  }
  std::string path;
  ZAXCheckReport* report = nullptr;
  std::string joined;
  int elements = 0;
};

AppendWorkload& Append() {
  static AppendWorkload workload;
  return workload;
}

double& AppendNs() {
  static double ns = 0;
  return ns;
}
double& FwriteNs() {
  static double ns = 0;
  return ns;
}

void BM_ReportFileAppend(benchmark::State& state) {
  AppendWorkload& w = Append();
  Clock::duration total{};
  long runs = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    w.report->NonVerboseWriteAfterCheck(1);
    total += Clock::now() - start;
    ++runs;
    state.PauseTiming();
    (void)std::remove(w.path.c_str());
    state.ResumeTiming();
  }
  AppendNs() = std::chrono::duration<double, std::nano>(total).count() / static_cast<double>(runs);
  state.counters["elements"] = w.elements;
  state.counters["MB"] = static_cast<double>(w.joined.size()) / 1e6;
}

void BM_OneFwriteBaseline(benchmark::State& state) {
  AppendWorkload& w = Append();
  Clock::duration total{};
  long runs = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    std::FILE* file = std::fopen(w.path.c_str(), "a");
    if (file != nullptr) {
      (void)std::fwrite(w.joined.data(), 1, w.joined.size(), file);
      (void)std::fputc('\n', file);
      (void)std::fflush(file);
      (void)std::fclose(file);
    }
    total += Clock::now() - start;
    ++runs;
    state.PauseTiming();
    (void)std::remove(w.path.c_str());
    state.ResumeTiming();
  }
  FwriteNs() = std::chrono::duration<double, std::nano>(total).count() / static_cast<double>(runs);
}
BENCHMARK(BM_ReportFileAppend)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OneFwriteBaseline)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nWriteAfterCheck(0), ns per error, ratio per-error(10^6) / per-error(10^4) (goal <= 1.5):\n");
  for (const char* variant : {"text+html", "text", "html", "textfile"}) {
    const auto& perError = PerError();
    const auto small = perError.find(std::string(variant) + "/10000");
    const auto large = perError.find(std::string(variant) + "/1000000");
    if (small == perError.end() || large == perError.end()) continue;
    const auto middle = perError.find(std::string(variant) + "/100000");
    std::printf("  %-9s 10^4: %7.1f  10^5: %7.1f  10^6: %7.1f  ratio %.2f\n", variant, small->second,
                middle != perError.end() ? middle->second : 0.0, large->second,
                large->second / small->second);
  }
  if (AppendNs() > 0 && FwriteNs() > 0) {
    std::printf(
        "Report file append of a 10^6-error text report: %.1f ms, one fwrite: %.1f ms, ratio %.2f (goal <= "
        "3)\n",
        AppendNs() / 1e6, FwriteNs() / 1e6, AppendNs() / FwriteNs());
  }
  return 0;
}
