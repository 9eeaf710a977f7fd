// The named trace: its environment switch, its outputs and its line sink.
#include <gtest/gtest.h>

#include <string>

#include "ZAXTestSupport.h"
#include "ZAXTrace.h"

namespace {

// Catches a switch that matches prefixes, ignores list items after the first, or misses "all".
TEST(PlatformTraceTest, EnvironmentSwitchesTheTraceByNameAtConstruction) {
  const zax_test::ScopedEnv noFile("ZAX_TRACE_FILE", nullptr);
  const struct {
    const char* value;
    int active;
  } cases[] = {
      {nullptr, 0},
      {"", 0},
      {"CheckRepTrace", 1},
      {"all", 1},
      {"Other,CheckRepTrace", 1},
      {"Other,all", 1},
      {"Other", 0},
      {"CheckRep", 0},
      {"CheckRepTraceX", 0},
      {"checkreptrace", 0},
      {"ALL", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
    const zax_test::ScopedEnv env("ZAX_TRACE", c.value);
    testing::internal::CaptureStdout();
    {
      ZAXTrace trace("CheckRepTrace", "Title", ZAXTraModeDefault, "STDOUT");
      EXPECT_EQ(trace.IsActive() != 0 ? 1 : 0, c.active);
      EXPECT_STREQ(trace.GetName(), "CheckRepTrace");
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.active != 0 ? "Title\n" : "");
  }
}

// Catches a sink that misses lines, receives them while the trace is off, or stays after removal.
TEST(PlatformTraceTest, LineSinkReceivesTheLinesOfAnActiveTrace) {
  const zax_test::ScopedEnv env("ZAX_TRACE", nullptr);
  ZAXTrace trace("PlatformTrace", "Title", ZAXTraModeDefault, "STDERR");
  ASSERT_EQ(trace.IsActive(), 0);
  testing::internal::CaptureStderr();
  {
    zax_test::TraceCapture capture(trace);
    EXPECT_EQ(trace.TraPutLN("one"), 0);
    EXPECT_EQ(trace.TraPutLN(nullptr), 0);
    trace.SetActive(0);
    (void)trace.TraPutLN("while off");
    trace.SetActive(7);
    EXPECT_NE(trace.IsActive(), 0);
    (void)trace.TraPutLN("two");
    EXPECT_EQ(capture.Text(), "one\n\ntwo\n");
  }
  EXPECT_EQ(trace.IsActive(), 0);
  trace.SetActive(1);
  (void)trace.TraPutLN("to stderr");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");
}

// Catches a trace file that is truncated, missing its title, or created for an inactive trace.
TEST(PlatformTraceTest, TraceFileReceivesTheLinesAppended) {
  const zax_test::TempDir dir;
  const std::string path = dir.File("trace.txt");
  zax_test::WriteFile(path, "earlier\n");
  const zax_test::ScopedEnv file("ZAX_TRACE_FILE", path.c_str());
  {
    const zax_test::ScopedEnv env("ZAX_TRACE", "PlatformTrace");
    ZAXTrace trace("PlatformTrace", "Trace title");
    (void)trace.TraPutLN("line 1");
    (void)trace.TraPutLN("line 2");
  }
  EXPECT_EQ(zax_test::ReadFile(path), "earlier\nTrace title\nline 1\nline 2\n");

  const std::string unused = dir.File("unused.txt");
  const zax_test::ScopedEnv otherFile("ZAX_TRACE_FILE", unused.c_str());
  const zax_test::ScopedEnv off("ZAX_TRACE", "Other");
  {
    ZAXTrace trace("PlatformTrace", "Trace title");
    (void)trace.TraPutLN("ignored");
  }
  EXPECT_FALSE(std::ifstream(unused).good());
}

}  // namespace
