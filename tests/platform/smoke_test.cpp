/*
 * Checks that one string concatenation compiles, links and runs.
 */
#include <gtest/gtest.h>
#include "ZAXUnicodeString.h"
// Two bare literals cannot be added, so one is wrapped.
TEST(Smoke, Builds) { EXPECT_EQ(ZAXUnicodeString("a") + "b", ZAXUnicodeString("ab")); }
