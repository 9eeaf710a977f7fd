// Cost of the error-code catalogue and of the active-code lookup:
//  - constructing a catalogue (message catalogues already loaded) against copying a constructed one,
//    timed in the same iterations; goal: construction at most 2 times the copy and at most 50 us;
//  - ZAXCheckReport::IsActive against what a user would write instead at its best: a plain, inlined
//    std::unordered_map<std::string, std::string*>::find on a std::string the caller holds, over the
//    same codes; hits and misses are timed apart; goal: ratio at most 1.0 for both;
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
  double isActiveNs[2] = {0, 0}, stdFindNs[2] = {0, 0};  // [0] hits, [1] misses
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

// `hits`: the probes are the active codes; otherwise codes of another repository with a suffix, none
// of them active.
void IsActiveVersusFind(benchmark::State& state, bool hits) {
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
  // Probes: every active code (hits), or as many codes of other repositories (misses). Both sides hold
  // their probes: ours as the platform strings a rule holds, the baseline's as std::string.
  ZAXListValZAXUnicodeString tarvinOnly;
  (void)catalogue.GetListValidError("TARVIN", severities, tarvinOnly);
  std::vector<ZAXUnicodeString> ourProbes;
  std::vector<std::string> stdProbes;
  if (hits) {
    for (int i = 1; i <= valid.Size(); ++i) ourProbes.push_back(valid[i]);
  } else {
    for (int i = 1; i <= tarvinOnly.Size(); ++i) ourProbes.push_back(tarvinOnly[i] + "#");
  }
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
    for (const std::string& probe : stdProbes) stdFound += theirs.find(probe) != theirs.end() ? 1 : 0;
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
  const int k = hits ? 0 : 1;
  Results().isActiveNs[k] = Nanoseconds(oursTime) / lookups;
  Results().stdFindNs[k] = Nanoseconds(stdTime) / lookups;
  state.counters["isactive_ns"] = Results().isActiveNs[k];
  state.counters["std_ns"] = Results().stdFindNs[k];
  state.counters["ratio"] = Results().isActiveNs[k] / Results().stdFindNs[k];
  const long expected =
      hits ? static_cast<long>(state.iterations()) * static_cast<long>(ourProbes.size()) : 0;
  if (oursFound != stdFound || oursFound != expected)
    state.SkipWithError("IsActive and the baseline disagree");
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
  benchmark::RegisterBenchmark("ActiveCodes/IsActiveVersusStdFind/hits", IsActiveVersusFind, true)
      ->MinTime(0.5);
  benchmark::RegisterBenchmark("ActiveCodes/IsActiveVersusStdFind/misses", IsActiveVersusFind, false)
      ->MinTime(0.5);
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
  for (int k = 0; k < 2; ++k) {
    std::printf(
        "IsActive %s %.2f ns, inlined unordered_map::find on a held string %.2f ns, ratio %.2f (goal <= "
        "1.0)\n",
        k == 0 ? "hits" : "misses", f.isActiveNs[k], f.stdFindNs[k], f.isActiveNs[k] / f.stdFindNs[k]);
  }
  std::printf("BuildListOfErrors(\"File\") %.2f us\n", f.buildUs);
  return 0;
}
