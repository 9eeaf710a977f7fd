// LaunchClean over 10^4, 10^5 and 10^6 pairs whose cleaners confirm at once, each run on a fresh heap
// (the memory freed by the previous run is given back to the system first, at every size), and, over
// the same levels at 10^5 pairs, the pass of adjacent exchanges that the ordering replaces. Prints the
// time per pair, the ratio per-pair(10^6) / per-pair(10^4) (goal <= 1.2) and the speed-up of the whole
// clean run over the exchange pass alone at 10^5 pairs (goal >= 1000), both from the same run.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "CheckRepStaticInfo.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckRule.h"
#include "ZAXICleanObject.h"
#include "ZAXListPtrZAXBaseUnknown.h"
#include "ZAXListPtrZAXCheckRule.h"

namespace {

// Codes of every cleaning level (0 to 4), one unknown to the catalogue.
const char* const kCodes[] = {"ZZZ_9", "MEA_0", "OBM_0", "SPM_0", "TPO_0", "PDS_0", "ASM_0", "DOC_0"};
constexpr int kCodeCount = 8;

// One object standing for every pair: it answers the clean interface and confirms at once.
class ConfirmingObject : public ZAXICleanObject {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object != nullptr && iid == IID_ZAXICleanObject) {
      AddRef();
      *object = static_cast<ZAXICleanObject*>(this);
      return S_OK;
    }
    return ZAXBaseUnknown::QueryInterface(iid, object);
  }
  HRESULT CanClean(const ZAXUnicodeString& /*code*/, int& canClean) override {
    canClean = 1;
    return S_OK;
  }
  HRESULT Clean(ZAXCheckReport* report) override {
    report->ConfirmCleanCall();
    return S_OK;
  }
};

// The code index of each pair, the same for every run of a size.
std::vector<int> CodesOfPairs(int pairs) {
  std::mt19937 random(42);
  std::vector<int> codes(static_cast<std::size_t>(pairs));
  for (int& code : codes) code = static_cast<int>(random() % kCodeCount);
  return codes;
}

std::unique_ptr<ZAXCheckReport> NewReport(ConfirmingObject* object, const std::vector<int>& codes) {
  auto report = std::make_unique<ZAXCheckReport>(nullptr, 1, 0);
  ZAXListValZAXUnicodeString active;
  for (const char* code : kCodes) active.Append(code);
  report->SetActiveErrorsList(active);
  for (int code : codes) {
    ZAXCheckRule* rule = new ZAXCheckRule();
    rule->_RuleCode = kCodes[code];
    rule->_Severity = 2;
    rule->_Fixable = 1;
    report->AddRuleAndObject(rule, object);
  }
  return report;
}

// Best seconds per run, by benchmark and size.
std::map<std::pair<int, int>, double> gBest;
enum Which { kLaunchClean = 0, kExchangePass = 1 };

void Record(Which which, int pairs, double seconds) {
  auto [it, inserted] = gBest.emplace(std::make_pair(static_cast<int>(which), pairs), seconds);
  if (!inserted) it->second = std::min(it->second, seconds);
}

void BM_LaunchClean(benchmark::State& state) {
  const int pairs = static_cast<int>(state.range(0));
  const std::vector<int> codes = CodesOfPairs(pairs);
  ConfirmingObject* object = new ConfirmingObject();
  for (auto _ : state) {
    std::unique_ptr<ZAXCheckReport> report = NewReport(object, codes);
    (void)malloc_trim(0);  // a fresh heap at every size
    const auto start = std::chrono::steady_clock::now();
    report->LaunchClean();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    Record(kLaunchClean, pairs, seconds);
    if (report->GetCorrectedErrors() != pairs) state.SkipWithError("not every pair was cleaned");
  }
  object->Release();
}

// The documented ordering: adjacent exchanges of strictly greater levels over the whole run, moving
// the level, the rule and the object together, on the report's own list types.
void BM_ExchangePass(benchmark::State& state) {
  const int pairs = static_cast<int>(state.range(0));
  const std::vector<int> codes = CodesOfPairs(pairs);
  CheckRepStaticInfo catalogue;
  int levelOfCode[kCodeCount];
  for (int c = 0; c < kCodeCount; ++c) {
    ZAXUnicodeString domain;
    levelOfCode[c] = 0;
    (void)catalogue.GetDomainAndLevelfromError(kCodes[c], domain, levelOfCode[c]);  // unknown code: 0
  }
  std::vector<ZAXCheckRule> rules(static_cast<std::size_t>(pairs));
  for (auto _ : state) {
    ZAXRawCollint levels;
    ZAXListPtrZAXCheckRule ruleList;
    ZAXListPtrZAXBaseUnknown objectList;
    for (int i = 0; i < pairs; ++i) {
      levels.Append(levelOfCode[codes[static_cast<std::size_t>(i)]]);
      ruleList.Append(&rules[static_cast<std::size_t>(i)]);
      objectList.Append(nullptr);
    }
    const auto start = std::chrono::steady_clock::now();
    const int first = 1, m = pairs;
    for (int i = first + 1; i <= m; ++i) {
      for (int j = i; j >= first + 1; --j) {
        if (levels[j - 1] > levels[j]) {
          levels.Swap(j - 1, j);
          ruleList.Swap(j - 1, j);
          objectList.Swap(j - 1, j);
        }
      }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(levels[1]);
    state.SetIterationTime(seconds);
    Record(kExchangePass, pairs, seconds);
  }
}

BENCHMARK(BM_LaunchClean)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
// One pass at 10^5 pairs takes seconds: it is quadratic.
BENCHMARK(BM_ExchangePass)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  auto best = [](Which which, int pairs) {
    auto it = gBest.find(std::make_pair(static_cast<int>(which), pairs));
    return it != gBest.end() ? it->second : 0.0;
  };
  for (int pairs : {10000, 100000, 1000000}) {
    if (best(kLaunchClean, pairs) > 0)
      std::printf("LaunchClean %7d pairs: %8.1f ns per pair (best run)\n", pairs,
                  1e9 * best(kLaunchClean, pairs) / pairs);
  }
  const double small = best(kLaunchClean, 10000), large = best(kLaunchClean, 1000000);
  if (small > 0 && large > 0)
    std::printf("per-pair(10^6) / per-pair(10^4) = %.2f (goal <= 1.2)\n", (large / 1e6) / (small / 1e4));
  const double middle = best(kLaunchClean, 100000);
  const double pass = best(kExchangePass, 100000);
  if (middle > 0 && pass > 0)
    std::printf("exchange pass alone / whole LaunchClean at 10^5 pairs = %.1fx (goal >= 1000)\n",
                pass / middle);
  return 0;
}
