// The main function of every unit-test program: GoogleTest with one listener that puts the libraries'
// process-wide state back as it was at load before each test, so that a program passes whole,
// shuffled (--gtest_shuffle) and repeated (--gtest_repeat) as well as one test per process.
// ZAX_TEST_RESETS_CLNBASE is defined for the programs that link the check-and-clean library.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ZAXPlatformTesting.h"
#ifdef ZAX_TEST_RESETS_CLNBASE
#include "ZAXClnBaseTesting.h"
#endif

namespace {

class ResetBeforeEachTest : public testing::EmptyTestEventListener {
 public:
  // Runs before the test's fixture is constructed.
  void OnTestStart(const testing::TestInfo& /*test*/) override {
#ifdef ZAX_TEST_RESETS_CLNBASE
    ZAXClnBaseTesting::ResetModuleState();  // resets the platform's state too
#else
    ZAXPlatformTesting::ResetProcessState();
#endif
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);  // owned by GoogleTest
  return RUN_ALL_TESTS();
}
