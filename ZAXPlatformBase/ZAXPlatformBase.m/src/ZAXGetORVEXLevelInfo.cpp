// The product-level query, with its test answer.
#include "ZAXGetORVEXLevelInfo.h"

#include "ZAXPlatformTesting.h"
#include "ZAXPlatformTestingResets.h"

// The level and sub-level of this build: its major and minor versions. The build may pass them as
// compile definitions; the fallback is the project's current version, 1.0.
#ifndef ZAX_PRODUCT_VERSION_MAJOR
#define ZAX_PRODUCT_VERSION_MAJOR 1
#endif
#ifndef ZAX_PRODUCT_VERSION_MINOR
#define ZAX_PRODUCT_VERSION_MINOR 0
#endif

namespace {

struct TestAnswer {
  int enabled = 0;
  int answer = 0;
  short level = 0;
  short subLevel = 0;
};

TestAnswer& CurrentTestAnswer() {
  static TestAnswer answer;
  return answer;
}

}  // namespace

void zax_platform_internal::ResetProductLevelForTests() { CurrentTestAnswer() = TestAnswer{}; }

int ZAXGetORVEXLevelInfo(ZAXProductLevelInfo* info) noexcept {
  if (info == nullptr) return 1;
  const TestAnswer& test = CurrentTestAnswer();
  if (test.enabled != 0) {
    *info = ZAXProductLevelInfo{0, test.level, 0, test.subLevel, 0};
    return test.answer;
  }
  *info = ZAXProductLevelInfo{ZAX_PRODUCT_VERSION_MAJOR, ZAX_PRODUCT_VERSION_MAJOR, 0,
                              ZAX_PRODUCT_VERSION_MINOR, 0};
  return 0;
}

void ZAXSetORVEXLevelInfoForTests(int enable, int answer, short level, short subLevel) {
  TestAnswer& test = CurrentTestAnswer();
  test.enabled = enable != 0 ? 1 : 0;
  test.answer = answer;
  test.level = level;
  test.subLevel = subLevel;
}
