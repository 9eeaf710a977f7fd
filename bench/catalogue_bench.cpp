// Cost of the error-code catalogue and of the active-code lookup:
//  - constructing a catalogue (message catalogues already loaded) against copying a constructed one,
//    timed in the same iterations; goal: construction at most 2 times the copy and at most 50 us;
//  - ZAXCheckReport::IsActive against std::unordered_map<std::string, std::string*>::find over the same
//    codes. IsActive takes its code by value, so the baseline is a non-inlined function that also
//    receives a std::string copy and answers 1/0; goal: ratio at most 1.0;
//  - BuildListOfErrors("File") end to end on a fresh report (catalogue, administrator's list lookup,
//    201 insertions).
// The figures are printed again after the run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "CheckRepStaticInfo.h"
#include "ZAXCheckReport.h"

namespace {

using Clock = std::chrono::steady_clock;

double Nanoseconds(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }

struct Figures {
  double constructUs = 0, copyUs = 0;
  double isActiveNs = 0, stdFindNs = 0;
  double buildUs = 0;
};
Figures& Results() {
  static Figures figures;
  return figures;
}

void ConstructVersusCopy(benchmark::State& state) {
  const CheckRepStaticInfo source;  // loads the message catalogue once, before timing
  Clock::duration constructTime{}, copyTime{};
  bool copyFirst = false;
  const auto construct = [&] {
    const Clock::time_point start = Clock::now();
    CheckRepStaticInfo built;
    benchmark::DoNotOptimize(&built);
    constructTime += Clock::now() - start;
  };
  const auto copy = [&] {
    const Clock::time_point start = Clock::now();
    CheckRepStaticInfo copied(source);
    benchmark::DoNotOptimize(&copied);
    copyTime += Clock::now() - start;
  };
  for (auto _ : state) {
    if (copyFirst) {
      copy();
      construct();
    } else {
      construct();
      copy();
    }
    copyFirst = !copyFirst;
  }
  const double n = static_cast<double>(state.iterations());
  Results().constructUs = Nanoseconds(constructTime) / n / 1000.0;
  Results().copyUs = Nanoseconds(copyTime) / n / 1000.0;
  state.counters["construct_us"] = Results().constructUs;
  state.counters["copy_us"] = Results().copyUs;
  state.counters["ratio"] = Results().constructUs / Results().copyUs;
}

[[gnu::noinline]] int StdIsActive(const std::unordered_map<std::string, std::string*>& codes,
                                  std::string code) {
  return codes.find(code) != codes.end() ? 1 : 0;
}

void IsActiveVersusFind(benchmark::State& state) {
  CheckRepStaticInfo catalogue;
  ZAXRawCollint severities;
  for (int s = 0; s <= 3; ++s) severities.Append(s);
  ZAXListValZAXUnicodeString valid;
  (void)catalogue.GetListValidError("File", severities, valid);

  ZAXCheckReport report(nullptr, 1, 0);
  report.SetActiveErrorsList(valid);
  std::unordered_map<std::string, std::string*> theirs;
  std::vector<std::string*> values;
  for (int i = 1; i <= valid.Size(); ++i) {
    values.push_back(new std::string(valid[i].ConvertToChar()));
    theirs.emplace(*values.back(), values.back());
  }
  // Probes: every active code, and as many codes of other repositories (misses).
  ZAXListValZAXUnicodeString tarvinOnly;
  (void)catalogue.GetListValidError("TARVIN", severities, tarvinOnly);
  std::vector<ZAXUnicodeString> ourProbes;
  std::vector<std::string> stdProbes;
  for (int i = 1; i <= valid.Size(); ++i) ourProbes.push_back(valid[i]);
  for (int i = 1; i <= tarvinOnly.Size(); ++i) ourProbes.push_back(tarvinOnly[i] + "#");
  for (const ZAXUnicodeString& probe : ourProbes) stdProbes.emplace_back(probe.ConvertToChar());

  Clock::duration oursTime{}, stdTime{};
  long oursFound = 0, stdFound = 0;
  bool stdFirst = false;
  const auto runOurs = [&] {
    const Clock::time_point start = Clock::now();
    for (const ZAXUnicodeString& probe : ourProbes) oursFound += report.IsActive(probe);
    oursTime += Clock::now() - start;
  };
  const auto runStd = [&] {
    const Clock::time_point start = Clock::now();
    for (const std::string& probe : stdProbes) stdFound += StdIsActive(theirs, probe);
    stdTime += Clock::now() - start;
  };
  for (auto _ : state) {
    if (stdFirst) {
      runStd();
      runOurs();
    } else {
      runOurs();
      runStd();
    }
    stdFirst = !stdFirst;
  }
  const double lookups = static_cast<double>(state.iterations()) * static_cast<double>(ourProbes.size());
  Results().isActiveNs = Nanoseconds(oursTime) / lookups;
  Results().stdFindNs = Nanoseconds(stdTime) / lookups;
  state.counters["isactive_ns"] = Results().isActiveNs;
  state.counters["std_ns"] = Results().stdFindNs;
  state.counters["ratio"] = Results().isActiveNs / Results().stdFindNs;
  if (oursFound != stdFound) state.SkipWithError("IsActive and the baseline disagree");
  for (std::string* value : values) delete value;
}

void BuildListOfErrorsFile(benchmark::State& state) {
  { const CheckRepStaticInfo warm; }  // message catalogue loaded before timing
  Clock::duration buildTime{};
  for (auto _ : state) {
    ZAXCheckReport report(nullptr, 1, 0);
    const Clock::time_point start = Clock::now();
    report.BuildListOfErrors("File", nullptr);
    buildTime += Clock::now() - start;
    benchmark::DoNotOptimize(&report);
  }
  Results().buildUs = Nanoseconds(buildTime) / static_cast<double>(state.iterations()) / 1000.0;
  state.counters["build_us"] = Results().buildUs;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("Catalogue/ConstructVersusCopy", ConstructVersusCopy)->MinTime(0.5);
  benchmark::RegisterBenchmark("ActiveCodes/IsActiveVersusStdFind", IsActiveVersusFind)->MinTime(0.5);
  benchmark::RegisterBenchmark("ActiveCodes/BuildListOfErrorsFile", BuildListOfErrorsFile)->MinTime(0.5);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // The figures kept are those of the last (measured) run of each benchmark.
  const Figures& f = Results();
  std::printf(
      "\nCatalogue construction %.2f us, copy %.2f us, ratio construct/copy %.2f (goal <= 2, <= 50 us)\n",
      f.constructUs, f.copyUs, f.constructUs / f.copyUs);
  std::printf("IsActive %.2f ns, unordered_map::find with a string copy %.2f ns, ratio %.2f (goal <= 1.0)\n",
              f.isActiveNs, f.stdFindNs, f.isActiveNs / f.stdFindNs);
  std::printf("BuildListOfErrors(\"File\") %.2f us\n", f.buildUs);
  return 0;
}
