// Replays through the fuzz targets' entry points every committed seed input and
// every input that once made a target fail, so that a fault found by fuzzing
// stays fixed in the unit suite (and is checked again under the sanitizers and
// memcheck).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../../fuzz/ZAXFuzzTargets.h"
#include "ZAXTestSupport.h"

namespace zax_fuzz {
// Names the target in test output instead of dumping its bytes.
inline void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }
}  // namespace zax_fuzz

namespace {

// The regular files of `folder`, sorted by name; none when the folder does not
// exist.
std::vector<std::filesystem::path> InputsIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> inputs;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

std::string Replay(const zax_fuzz::Target& target, const std::filesystem::path& input) {
  const std::string bytes = zax_test::ReadFile(input.string());
  return target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

const std::filesystem::path kFuzzDir = std::filesystem::path(ZAX_TEST_SOURCE_DIR) / "fuzz";

class FuzzRegressionsTest : public testing::TestWithParam<zax_fuzz::Target> {};

// Catches the return of a fault once found by fuzzing: a crash, a leak or a
// broken invariant.
TEST_P(FuzzRegressionsTest, RecordedFailuresStayFixed) {
  for (const auto& input : InputsIn(kFuzzDir / "regressions" / GetParam().name)) {
    SCOPED_TRACE(input.string());
    EXPECT_EQ("", Replay(GetParam(), input));
  }
}

// Catches a target without a seed corpus (CI would fuzz it from nothing) or a
// seed that fails.
TEST_P(FuzzRegressionsTest, SeedCorpusPasses) {
  const auto inputs = InputsIn(kFuzzDir / "corpus" / GetParam().name);
  ASSERT_FALSE(inputs.empty()) << "no seed in fuzz/corpus/" << GetParam().name;
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.string());
    EXPECT_EQ("", Replay(GetParam(), input));
  }
}

INSTANTIATE_TEST_SUITE_P(FuzzRegressions, FuzzRegressionsTest, testing::ValuesIn(zax_fuzz::kTargets),
                         [](const testing::TestParamInfo<zax_fuzz::Target>& paramInfo) {
                           return std::string(paramInfo.param.name);
                         });

}  // namespace
