// Cost of registering violations: AddRuleAndObject for 10^6 pairs with 300 active codes, against a
// baseline that does the least any registration must do (one hash lookup of the code, two pointer
// appends, one AddRef), measured in the same run. Prints the time ratio and the memory the report
// spends per registered pair beyond the rule object itself.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "ZAXBaseUnknown.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckRule.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXListValZAXUnicodeString.h"

namespace {

constexpr int kPairs = 1000000;
constexpr int kActiveCodes = 300;
constexpr int kObjects = 1000;

std::string CodeName(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "CODE_%03d", i);
  return text;
}

// The rules and objects of one run, created and destroyed outside the timed region.
struct Workload {
  Workload() {
    objects.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) objects.push_back(new ZAXBaseUnknown);
    rules.reserve(kPairs);
    for (int i = 0; i < kPairs; ++i) {
      auto* rule = new ZAXCheckRule;
      rule->_RuleCode = CodeName(i % kActiveCodes).c_str();
      rules.push_back(rule);
    }
  }
  ~Workload() {
    for (ZAXBaseUnknown* o : objects) o->Release();
  }
  ZAXBaseUnknown* ObjectFor(int i) const { return objects[static_cast<std::size_t>(i / 3 % kObjects)]; }

  std::vector<ZAXBaseUnknown*> objects;
  std::vector<ZAXCheckRule*> rules;
};

// Capacity of the storage behind a platform collection. A pointer to the protected member, formed
// through a derived class, reads it on the base object without a cast of the object.
template <class T>
struct CapacityOf : ZAXCollecList<T> {
  static std::size_t Of(const ZAXCollecList<T>& list) {
    constexpr auto items =
        static_cast<const std::vector<T>& (ZAXCollecList<T>::*)() const>(&CapacityOf::Items);
    return (list.*items)().capacity();
  }
};

double gBaselineNsPerPair = 0;
double gReportNsPerPair = 0;
double gBytesPerPair = 0;

void KeepBest(double& best, double value) {
  if (best == 0 || value < best) best = value;
}

void BM_Baseline(benchmark::State& state) {
  std::unordered_map<std::string, std::string*> active;
  std::vector<std::string> values;
  values.reserve(kActiveCodes);
  for (int i = 0; i < kActiveCodes; ++i) values.push_back(CodeName(i));
  for (std::string& v : values) active.emplace(v, &v);
  for (auto _ : state) {
    Workload work;
    std::vector<ZAXCheckRule*> rules;
    std::vector<ZAXBaseUnknown*> objects;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPairs; ++i) {
      ZAXCheckRule* rule = work.rules[static_cast<std::size_t>(i)];
      ZAXBaseUnknown* object = work.ObjectFor(i);
      if (active.find(rule->_RuleCode.Utf8()) == active.end()) {
        delete rule;
        continue;
      }
      rules.push_back(rule);
      objects.push_back(object);
      object->AddRef();
    }
    const auto stop = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(stop - start).count();
    state.SetIterationTime(seconds);
    KeepBest(gBaselineNsPerPair, seconds * 1e9 / kPairs);
    benchmark::DoNotOptimize(rules.data());
    for (ZAXBaseUnknown* o : objects) o->Release();
    for (ZAXCheckRule* r : rules) delete r;
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}

void BM_AddRuleAndObject(benchmark::State& state) {
  for (auto _ : state) {
    Workload work;
    auto* report = new ZAXCheckReport(nullptr, 1, 0);
    ZAXListValZAXUnicodeString codes;
    for (int i = 0; i < kActiveCodes; ++i) codes.Append(ZAXUnicodeString(CodeName(i).c_str()));
    report->SetActiveErrorsList(codes);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPairs; ++i)
      report->AddRuleAndObject(work.rules[static_cast<std::size_t>(i)], work.ObjectFor(i));
    const auto stop = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(stop - start).count();
    state.SetIterationTime(seconds);
    KeepBest(gReportNsPerPair, seconds * 1e9 / kPairs);

    const std::size_t slots = CapacityOf<void*>::Of(*report->GetRuleList()) +
                              CapacityOf<ZAXBaseUnknown*>::Of(*report->GetObjectList());
    gBytesPerPair = static_cast<double>(slots * sizeof(void*)) / report->GetNbRules();
    if (report->GetNbRules() != kPairs) state.SkipWithError("registration refused pairs");
    delete report;  // deletes the rules and releases the objects
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}

BENCHMARK(BM_Baseline)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRuleAndObject)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gBaselineNsPerPair > 0 && gReportNsPerPair > 0) {
    std::printf("registration: %.1f ns/pair, baseline %.1f ns/pair, ratio %.2f (goal <= 1.5)\n",
                gReportNsPerPair, gBaselineNsPerPair, gReportNsPerPair / gBaselineNsPerPair);
  }
  if (gBytesPerPair > 0) {
    // The object's reference is a count inside the object: it costs no memory of the report.
    std::printf(
        "memory per registered pair beyond the rule: %.1f bytes (two list slots of %zu bytes at "
        "the lists' capacity; the reference is a count inside the object)\n",
        gBytesPerPair, sizeof(void*));
  }
  return 0;
}
