// Cost of the verbose check report: WriteAfterCheck(0) for 10^4, 10^5 and 10^6 errors over 300 codes, as
// text, as HTML, as both, and as text appended to a report file in /tmp. Every timed call starts on a
// fresh heap (the freed memory of the previous call is given back to the system first), at every size.
// Printed after the run, each against a baseline measured in the same run:
//  - the time per error at 10^6 over that at 10^4 (goal <= 1.2);
//  - the output bytes per second over those of one memcpy of the same number of bytes into a buffer
//    already mapped (goal >= 1/10);
//  - the heap the call leaves in use per error over the bytes of output per error (goal <= 2);
//  - the report file append of a 10^6-error text report, timed inside the library's append (from its
//    open of the report file to its close, caught by interposing open, close and fclose), over one
//    fwrite of the same bytes (goal <= 1.5).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ZAXBaseUnknown.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckRule.h"
#include "ZAXListValZAXUnicodeString.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCodes = 300;

std::string ReportPath(const char* tag) {
  return "/tmp/zax_check_writers_bench_" + std::to_string(getpid()) + "_" + tag + ".txt";
}

// ---- Timing inside the report file append ----------------------------------------------------------
// The library opens the report file with open(2) and closes it with close(2) (or, through a stream,
// fclose); the bench's own definitions of open, close and fclose (exported: default visibility, linked
// with ENABLE_EXPORTS) stand in front of the C library's, so that the time from the open of the watched
// path to its close is the time spent inside the append.
struct AppendWatch {
  std::string path;  // the report file watched; empty: none
  int fd = -1;       // its descriptor while open
  Clock::time_point opened;
  Clock::duration inside{};  // summed over the watched appends
};
AppendWatch gWatch;

}  // namespace

extern "C" __attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
  using Open = int (*)(const char*, int, ...);
  static Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  const bool watched = !gWatch.path.empty() && gWatch.path == path;  // `path` is never null here
  const Clock::time_point start = Clock::now();
  const int fd = real(path, flags, mode);
  if (watched) {
    gWatch.fd = fd;
    gWatch.opened = start;
  }
  return fd;
}

extern "C" __attribute__((visibility("default"))) int fclose(std::FILE* file) {
  using Fclose = int (*)(std::FILE*);
  static Fclose real = reinterpret_cast<Fclose>(dlsym(RTLD_NEXT, "fclose"));
  const bool watched = file != nullptr && gWatch.fd >= 0 && fileno(file) == gWatch.fd;
  const int result = real(file);
  if (watched) {
    gWatch.inside += Clock::now() - gWatch.opened;
    gWatch.fd = -1;
  }
  return result;
}

extern "C" __attribute__((visibility("default"))) int close(int fd) {
  using Close = int (*)(int);
  static Close real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
  const bool watched = fd >= 0 && fd == gWatch.fd;
  const int result = real(fd);
  if (watched) {
    gWatch.inside += Clock::now() - gWatch.opened;
    gWatch.fd = -1;
  }
  return result;
}

namespace {

// The code of the error at 0-based `i`: kCodes codes in turn.
std::string CodeOf(int i) {
  char code[16];
  std::snprintf(code, sizeof code, "C%04d", i % kCodes);
  return code;
}

// A report with `errors` registrations over kCodes codes (every code active), built outside the timing
// through the exported API alone. A report needs a name to write anything; `withFile` false turns its
// report file off.
ZAXCheckReport* BuildReport(int errors, const std::string& name, bool withFile, int format) {
  auto* report = new ZAXCheckReport(name.c_str(), withFile ? 0 : 1, 0);
  ZAXListValZAXUnicodeString codes(kCodes);
  for (int i = 0; i < kCodes; ++i) codes.Append(ZAXUnicodeString(CodeOf(i)));
  report->SetActiveErrorsList(codes);
  report->SetCreationDateAndVersion("2024-05-01 v1.20");
  report->SetChkRepReportFormat(format);
  report->SetDocPath("http://doc/basic.html", "http://doc/codes.html");
  auto* object = new ZAXBaseUnknown;
  for (int i = 0; i < errors; ++i) {
    auto* rule = new ZAXCheckRule;
    rule->_RuleCode = ZAXUnicodeString(CodeOf(i));
    rule->_Severity = static_cast<short>(i % 4);
    rule->_Fixable = static_cast<unsigned char>(i % 3 == 0);
    rule->_ErrorMessage = "Face is open";
    rule->_ShortMessage = "open";
    report->AddRuleAndObject(rule, object);
  }
  object->Release();
  return report;
}

std::size_t BytesOf(const ZAXListValZAXUnicodeString& lines) {
  std::size_t bytes = 0;
  for (int i = 1; i <= lines.Size(); ++i) bytes += static_cast<std::size_t>(lines[i].GetLengthInByte());
  return bytes;
}

// Heap bytes in use (small blocks and mapped ones), as the allocator counts them.
double HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
}

// Seconds of one memcpy of `bytes` bytes into a buffer that is already mapped: the writer's floor.
double MemcpySeconds(std::size_t bytes) {
  static std::vector<char> source, target;
  if (source.size() < bytes) {
    source.assign(bytes, 'x');
    target.assign(bytes, 'y');
  }
  std::memcpy(target.data(), source.data(), bytes);  // warm both
  const Clock::time_point start = Clock::now();
  std::memcpy(target.data(), source.data(), bytes);
  benchmark::DoNotOptimize(target.data());
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Figures of one variant at one size, the means over its timed calls.
struct Figures {
  double nsPerError = 0;
  double outputPerError = 0;  // bytes of text and HTML elements
  double heapPerError = 0;    // heap left in use by the call
  double memcpyNsPerError = 0;
};
std::map<std::string, Figures>& Results() {
  static std::map<std::string, Figures> results;
  return results;
}

void WriteAfterCheckBench(benchmark::State& state, const char* variant, int format, bool withFile) {
  const int errors = static_cast<int>(state.range(0));
  const std::string path = ReportPath(variant);
  ZAXCheckReport* report = BuildReport(errors, path, withFile, format);
  Clock::duration total{};
  double output = 0, heap = 0, memcpySeconds = 0;
  long runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    (void)malloc_trim(0);  // a fresh heap at every size
    const double heapBefore = HeapInUse();
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    report->WriteAfterCheck(0);
    total += Clock::now() - start;
    ++runs;
    state.PauseTiming();
    heap += HeapInUse() - heapBefore;
    const ZAXListValZAXUnicodeString text = report->GetReportandFlush(0, 0);
    const ZAXListValZAXUnicodeString html = report->GetReportandFlush(1, 1);
    const std::size_t bytes = BytesOf(text) + BytesOf(html);
    output += static_cast<double>(bytes);
    memcpySeconds += MemcpySeconds(bytes);
    (void)std::remove(path.c_str());
    state.ResumeTiming();
  }
  Figures& f = Results()[std::string(variant) + "/" + std::to_string(errors)];
  const double calls = static_cast<double>(runs) * errors;
  f.nsPerError = std::chrono::duration<double, std::nano>(total).count() / calls;
  f.outputPerError = output / calls;
  f.heapPerError = heap / calls;
  f.memcpyNsPerError = memcpySeconds * 1e9 / calls;
  state.counters["ns_per_error"] = f.nsPerError;
  state.counters["output_bytes_per_error"] = f.outputPerError;
  state.counters["heap_bytes_per_error"] = f.heapPerError;
  delete report;  // after the loop: not timed
}

// Both formats on (format 0), without the report file (the textfile variant adds it): the output of a
// check writer.
// Each size runs for at least 5 s, so that the 10^6 point is the mean of several iterations.
void BM_WriteAfterCheck_TextAndHtml(benchmark::State& state) {
  WriteAfterCheckBench(state, "text+html", 0, false);
}
void BM_WriteAfterCheck_Text(benchmark::State& state) { WriteAfterCheckBench(state, "text", 1, false); }
void BM_WriteAfterCheck_Html(benchmark::State& state) { WriteAfterCheckBench(state, "html", 2, false); }
void BM_WriteAfterCheck_TextFile(benchmark::State& state) {
  WriteAfterCheckBench(state, "textfile", 1, true);
}
#define ZAX_WRITER_SIZES ->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(5.0)
BENCHMARK(BM_WriteAfterCheck_TextAndHtml) ZAX_WRITER_SIZES;
BENCHMARK(BM_WriteAfterCheck_Text) ZAX_WRITER_SIZES;
BENCHMARK(BM_WriteAfterCheck_Html) ZAX_WRITER_SIZES;
BENCHMARK(BM_WriteAfterCheck_TextFile) ZAX_WRITER_SIZES;

// ---- Report file append -----------------------------------------------------------------------------

constexpr int kAppendErrors = 1000000;

// The text report of a 10^6-error check, held by a report with its file on: once its verbose report
// is written (untimed, the file removed), each short report adds its date line and then appends the
// whole text sequence to the file. The synthetic report is not written again: the statistics lists
// were emptied by the first one, so the short report's attempt fails and adds nothing.
struct AppendWorkload {
  AppendWorkload() : path(ReportPath("append")) {
    report = BuildReport(kAppendErrors, path, true, 1);
    report->WriteAfterCheck(0);
    report->NonVerboseWriteAfterCheck(1);
    (void)std::remove(path.c_str());
    // Flush 1 empties the (unused) HTML report and leaves the text report in place.
    const ZAXListValZAXUnicodeString text = report->GetReportandFlush(0, 1);
    for (int i = 1; i <= text.Size(); ++i) joined += text[i].ConvertToChar();
    elements = text.Size();
  }
  ~AppendWorkload() {
    delete report;
    (void)std::remove(path.c_str());
  }
  AppendWorkload(const AppendWorkload&) = delete;
  AppendWorkload& operator=(const AppendWorkload&) = delete;
  std::string path;
  ZAXCheckReport* report = nullptr;
  std::string joined;
  int elements = 0;
};

AppendWorkload& Append() {
  static AppendWorkload workload;
  return workload;
}

double gAppendNs = 0;
double gFwriteNs = 0;

void BM_ReportFileAppend(benchmark::State& state) {
  AppendWorkload& w = Append();
  gWatch = AppendWatch{};
  gWatch.path = w.path;
  long runs = 0;
  for (auto _ : state) {
    w.report->NonVerboseWriteAfterCheck(1);
    ++runs;
    state.PauseTiming();
    (void)std::remove(w.path.c_str());
    state.ResumeTiming();
  }
  gAppendNs = std::chrono::duration<double, std::nano>(gWatch.inside).count() / static_cast<double>(runs);
  gWatch.path.clear();
  state.counters["inside_append_ms"] = gAppendNs / 1e6;
  state.counters["elements"] = w.elements;
  state.counters["MB"] = static_cast<double>(w.joined.size()) / 1e6;
}

// What a caller holding the same bytes in one block would write instead: open, one fwrite, close.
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
  gFwriteNs = std::chrono::duration<double, std::nano>(total).count() / static_cast<double>(runs);
}
// Alternated, so that both meet the page cache in the same state.
BENCHMARK(BM_ReportFileAppend)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OneFwriteBaseline)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void PrintWriterFigures() {
  const auto& results = Results();
  auto at = [&results](const char* variant, const char* size) {
    const auto found = results.find(std::string(variant) + "/" + size);
    return found != results.end() ? &found->second : nullptr;
  };
  std::printf("\nWriteAfterCheck(0), ns per error, ratio per-error(10^6) / per-error(10^4) (goal <= 1.2):\n");
  for (const char* variant : {"text+html", "text", "html", "textfile"}) {
    const Figures* small = at(variant, "10000");
    const Figures* middle = at(variant, "100000");
    const Figures* large = at(variant, "1000000");
    if (small == nullptr || large == nullptr) continue;
    std::printf("  %-9s 10^4: %7.1f  10^5: %7.1f  10^6: %7.1f  ratio %.2f\n", variant, small->nsPerError,
                middle != nullptr ? middle->nsPerError : 0.0, large->nsPerError,
                large->nsPerError / small->nsPerError);
  }
  std::printf(
      "\nWriteAfterCheck(0) at 10^6 errors, output speed against memcpy of the same bytes (goal >= 0.10)"
      " and heap left in use against bytes of output (goal <= 2):\n");
  for (const char* variant : {"text+html", "text", "html"}) {
    const Figures* f = at(variant, "1000000");
    if (f == nullptr) continue;
    const double mbps = f->outputPerError / f->nsPerError * 1e3;
    const double memcpyMbps = f->outputPerError / f->memcpyNsPerError * 1e3;
    std::printf(
        "  %-9s speed %.1f MB/s, memcpy %.1f MB/s, ratio %.3f; heap %.1f bytes per error for %.1f bytes"
        " of output, ratio %.2f\n",
        variant, mbps, memcpyMbps, mbps / memcpyMbps, f->heapPerError, f->outputPerError,
        f->heapPerError / f->outputPerError);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintWriterFigures();
  if (gAppendNs > 0 && gFwriteNs > 0) {
    std::printf(
        "Report file append of a 10^6-error text report, inside the append: %.1f ms, one fwrite: %.1f ms, "
        "ratio %.2f (goal <= 1.5)\n",
        gAppendNs / 1e6, gFwriteNs / 1e6, gAppendNs / gFwriteNs);
  }
  return 0;
}
