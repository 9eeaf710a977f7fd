// Environment access, the fatal-error report and time formatting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "ZAXFatalErrorSimple.h"
#include "ZAXGetEnv.h"
#include "ZAXTestSupport.h"
#include "ZAXTime.h"

namespace {

// Catches an unset variable answered as "" instead of null.
TEST(PlatformEnvTest, GetEnvAnswersTheValueOrNull) {
  const zax_test::ScopedEnv set("ZAX_PLATFORM_TEST_VAR", "value 1");
  const zax_test::ScopedEnv empty("ZAX_PLATFORM_TEST_EMPTY", "");
  const zax_test::ScopedEnv unset("ZAX_PLATFORM_TEST_UNSET", nullptr);
  ASSERT_NE(ZAXGetEnv("ZAX_PLATFORM_TEST_VAR"), nullptr);
  EXPECT_STREQ(ZAXGetEnv("ZAX_PLATFORM_TEST_VAR"), "value 1");
  EXPECT_STREQ(ZAXGetEnv("ZAX_PLATFORM_TEST_EMPTY"), "");
  EXPECT_EQ(ZAXGetEnv("ZAX_PLATFORM_TEST_UNSET"), nullptr);
  EXPECT_EQ(ZAXGetEnv(nullptr), nullptr);
}

// Catches a value that is the environment's own memory (freeing it would corrupt the environment), or a stale
// pointer left when the variable is unset.
TEST(PlatformEnvTest, GetEnvValueGivesAHeapCopyOrNull) {
  const zax_test::ScopedEnv set("ZAX_PLATFORM_TEST_VAR", "abc");
  const zax_test::ScopedEnv unset("ZAX_PLATFORM_TEST_UNSET", nullptr);
  char* value = nullptr;
  ASSERT_EQ(ZAXGetEnvValue("ZAX_PLATFORM_TEST_VAR", &value), 0);
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "abc");
  EXPECT_NE(value, ZAXGetEnv("ZAX_PLATFORM_TEST_VAR"));
  free(value);  // ASan reports a mismatched or double release
  EXPECT_STREQ(ZAXGetEnv("ZAX_PLATFORM_TEST_VAR"), "abc");

  char sentinel = 'x';
  value = &sentinel;
  EXPECT_NE(ZAXGetEnvValue("ZAX_PLATFORM_TEST_UNSET", &value), 0);
  EXPECT_EQ(value, nullptr);
  EXPECT_NE(ZAXGetEnvValue("ZAX_PLATFORM_TEST_VAR", nullptr), 0);
}

// Catches a fatal error that returns, or that does not say which condition failed where.
TEST(PlatformFatalErrorDeathTest, WritesTheConditionAndPositionThenAborts) {
  EXPECT_DEATH(ZAXFatalErrorSimple("list != NULL", "CheckRep.cpp", 42),
               "ZAXFatalErrorSimple: list != NULL \\(CheckRep\\.cpp:42\\)");
  EXPECT_DEATH(ZAXFatalErrorSimple(nullptr, nullptr, 7), "ZAXFatalErrorSimple: \\? \\(\\?:7\\)");
  const int columns = 2;
  EXPECT_DEATH(ZAX_FATAL_CHECK(columns == 3), "ZAXFatalErrorSimple: columns == 3 \\(.*platform_env_test");
  ZAX_FATAL_CHECK(columns == 2);  // a true condition goes on
}

// Catches a date pattern rendered in the wrong order, or with a day that is not two digits.
TEST(PlatformTimeTest, ConvertToStringFormatsTheMomentInLocalTime) {
  const zax_test::ScopedEnv tz("TZ", "UTC");
  tzset();
  const ZAXTime moment(1614945600);  // 2021-03-05 12:00:00 UTC
  EXPECT_EQ(std::string(moment.ConvertToString("%B %d %Y").ConvertToChar()), "March 05 2021");
  EXPECT_EQ(std::string(moment.ConvertToString("%H:%M").ConvertToChar()), "12:00");
  EXPECT_EQ(moment.ConvertToString("").IsEmpty(), 1);
  EXPECT_EQ(moment.ConvertToString(nullptr).IsEmpty(), 1);
  EXPECT_EQ(moment.GetSeconds(), 1614945600);

  const std::time_t before = std::time(nullptr);
  const std::time_t now = ZAXTime::GetCurrentTime().GetSeconds();
  EXPECT_GE(now, before);
  EXPECT_LE(now, std::time(nullptr));
}

}  // namespace
