// Lookup speed of the platform's hash dictionary against std::unordered_map on the report's workload: a few
// hundred short error codes such as "GEO_12", looked up by code, present (hits) or not (misses). Each
// benchmark times both lookups over the same codes in the same iterations and publishes the ratio ours/std;
// the ratios are printed again after the run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "ZAXHashDicZAXUnicodeString.h"
#include "ZAXUnicodeString.h"

namespace {

using Clock = std::chrono::steady_clock;

// Short codes shaped like the catalogue's: three capitals, '_', a number. `salt` moves the range so that
// codes of another salt are absent from the set.
std::vector<std::string> MakeCodes(int count, int salt) {
  static const char* const kPrefixes[] = {"DOC", "GEO", "LNK", "PCS", "UPD",
                                          "SPC", "ACD", "UTK", "MEC", "SKT"};
  std::vector<std::string> codes;
  codes.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    codes.push_back(std::string(kPrefixes[i % 10]) + "_" + std::to_string(i / 10 + 1 + salt * 1000));
  }
  return codes;
}

struct Result {
  std::string name;
  double oursNs;
  double stdNs;
};
std::vector<Result>& Results() {
  static std::vector<Result> results;
  return results;
}

// The dictionary as the report builds it (one heap string per code in a dictionary of `dimension` buckets)
// and the standard map over the same values.
void LocateBenchmark(benchmark::State& state, const char* name, int count, int dimension, bool hits) {
  const std::vector<std::string> codes = MakeCodes(count, 0);
  const std::vector<std::string> probes = hits ? codes : MakeCodes(count, 1);

  ZAXHashDicZAXUnicodeString ours(dimension);
  std::unordered_map<std::string, std::string*> theirs;
  std::vector<std::string*> stdValues;
  for (const std::string& code : codes) {
    (void)ours.Insert(ZAXUnicodeString(code), new ZAXUnicodeString(code));
    stdValues.push_back(new std::string(code));
    theirs.emplace(code, stdValues.back());
  }
  std::vector<ZAXUnicodeString> ourProbes;
  for (const std::string& probe : probes) ourProbes.emplace_back(probe);

  Clock::duration oursTime{};
  Clock::duration stdTime{};
  std::size_t oursFound = 0;
  std::size_t stdFound = 0;
  bool stdFirst = false;
  auto runOurs = [&] {
    const Clock::time_point start = Clock::now();
    for (const ZAXUnicodeString& probe : ourProbes) {
      ZAXUnicodeString* value = ours.Locate(probe);
      benchmark::DoNotOptimize(value);
      oursFound += value != nullptr ? 1 : 0;
    }
    oursTime += Clock::now() - start;
  };
  auto runStd = [&] {
    const Clock::time_point start = Clock::now();
    for (const std::string& probe : probes) {
      const auto found = theirs.find(probe);
      std::string* value = found != theirs.end() ? found->second : nullptr;
      benchmark::DoNotOptimize(value);
      stdFound += value != nullptr ? 1 : 0;
    }
    stdTime += Clock::now() - start;
  };
  for (auto _ : state) {
    // Alternate the order so that neither loop always runs on caches warmed by the other.
    if (stdFirst) {
      runStd();
      runOurs();
    } else {
      runOurs();
      runStd();
    }
    stdFirst = !stdFirst;
  }

  const double lookups = static_cast<double>(state.iterations()) * count;
  const double oursNs = std::chrono::duration<double, std::nano>(oursTime).count() / lookups;
  const double stdNs = std::chrono::duration<double, std::nano>(stdTime).count() / lookups;
  state.counters["ours_ns"] = oursNs;
  state.counters["std_ns"] = stdNs;
  state.counters["ratio"] = oursNs / stdNs;
  const std::size_t expected = hits ? static_cast<std::size_t>(lookups) : 0;
  if (oursFound != expected || stdFound != expected) state.SkipWithError("lookups found the wrong entries");
  Results().push_back({name, oursNs, stdNs});

  ours.ApplyDelete();
  for (std::string* value : stdValues) delete value;
}

}  // namespace

int main(int argc, char** argv) {
  const struct {
    const char* name;
    int count;
    int dimension;
    bool hits;
  } cases[] = {
      {"Locate/300codes/hits", 300, 501, true},
      {"Locate/300codes/misses", 300, 501, false},
      {"Locate/600codes/hits", 600, 620, true},
      {"Locate/600codes/misses", 600, 620, false},
  };
  for (const auto& c : cases) {
    benchmark::RegisterBenchmark(c.name, [c](benchmark::State& state) {
      LocateBenchmark(state, c.name, c.count, c.dimension, c.hits);
    })->MinTime(0.5);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // Google Benchmark runs a case several times while it settles the iteration count: the last run of each
  // name is the measured one.
  std::printf(
      "\nZAXHashDicZAXUnicodeString::Locate vs "
      "std::unordered_map::find (ns per lookup)\n");
  const std::vector<Result>& results = Results();
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (i + 1 < results.size() && results[i + 1].name == results[i].name) continue;
    const Result& r = results[i];
    std::printf("%-28s ours %7.2f  std %7.2f  ratio ours/std %.2f\n", r.name.c_str(), r.oursNs, r.stdNs,
                r.oursNs / r.stdNs);
  }
  return 0;
}
