// The module trace: line layout byte for byte, nesting and its cap, truncation, clamping of the depth, null
// formats, and the call-site convention of ZAX_CHKREP_TRACE.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "CheckRepTrace.h"
#include "ZAXTestSupport.h"

namespace {

// The depth as stored, read without moving it.
int Depth() { return ChkRepRgIncr(0); }

class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override { (void)ChkRepRgIncr(INT_MIN); }
  void TearDown() override { (void)ChkRepRgIncr(INT_MIN); }
  zax_test::TraceCapture capture{CheckRepTrace};
};

// A null pointer the compiler cannot see as a literal, so that the format check does not reject it.
const char* volatile gNullFormat = nullptr;

// Catches a wrong prefix, indentation or depth move for any of the five kinds.
TEST_F(TraceTest, TraceLayoutOfEveryKindNests) {
  _ZDCChkRepTraceEnter("Outer:Op <%s>", "a");
  _ZDCChkRepTraceLog("Outer:Log %d", 7);
  _ZDCChkRepTraceEnter("Inner");
  _ZDCChkRepTraceWarning("Inner:Warn");
  _ZDCChkRepTraceError("Inner:Fail");
  _ZDCChkRepTraceLeave("Outer:Op");
  EXPECT_EQ(capture.Text(),
            "--> Outer:Op <a>\n"
            "  --- Outer:Log 7\n"
            "  --> Inner\n"
            "    *** Inner:Warn\n"
            "  <** Inner:Fail\n"
            "<-- Outer:Op\n");
  EXPECT_EQ(Depth(), 0);
}

// Catches an indentation that keeps growing past depth 9 or an asymmetric way back out.
TEST_F(TraceTest, TraceIndentationCapsAtNineLevels) {
  std::string expected;
  for (int i = 1; i <= 12; ++i) {
    _ZDCChkRepTraceEnter("e%d", i);
    expected += std::string(2 * std::min(i - 1, 9), ' ') + "--> e" + std::to_string(i) + "\n";
  }
  EXPECT_EQ(Depth(), 12);
  for (int i = 12; i >= 1; --i) {
    _ZDCChkRepTraceLeave("e%d", i);
    expected += std::string(2 * std::min(i - 1, 9), ' ') + "<-- e" + std::to_string(i) + "\n";
  }
  EXPECT_EQ(capture.Text(), expected);
  EXPECT_EQ(std::string(capture.Lines()[10], 0, 19), std::string(18, ' ') + "-");
  EXPECT_EQ(Depth(), 0);
}

// Catches an off-by-one in the bound of the message (a line longer than 254 characters, a cut that depends on
// the wrong indentation, or a missing terminator).
TEST_F(TraceTest, TraceLongMessageIsCutAtTheLineBound) {
  const std::string message(300, 'x');
  struct Case {
    int depth;
    std::string expected;
  };
  const Case cases[] = {
      {0, "--- " + std::string(250, 'x')},
      {1, "  --- " + std::string(248, 'x')},
      {9, std::string(18, ' ') + "--- " + std::string(232, 'x')},
      {15, std::string(18, ' ') + "--- " + std::string(232, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("depth " + std::to_string(c.depth));
    capture.Clear();
    (void)ChkRepRgIncr(INT_MIN);
    (void)ChkRepRgIncr(c.depth);
    _ZDCChkRepTraceLog("%s", message.c_str());
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0], c.expected);
    EXPECT_EQ(capture.Lines()[0].size(), 254u);
  }
}

// Catches a depth that goes negative on an unbalanced Leave or Error, which would shift every later line.
TEST_F(TraceTest, TraceUnbalancedLeaveStaysAtDepthZero) {
  _ZDCChkRepTraceLeave("gone");
  _ZDCChkRepTraceError("failed");
  _ZDCChkRepTraceEnter("next");
  EXPECT_EQ(capture.Text(), "<-- gone\n<** failed\n--> next\n");
  EXPECT_EQ(Depth(), 1);
}

// The null format below is the point of the next test: -Wformat-security must not reject it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
// Catches a null format that is formatted (a crash) or that fails to move the depth of Enter/Leave.
TEST_F(TraceTest, TraceNullFormatsWriteNothing) {
  _ZDCChkRepTraceEnter(gNullFormat);
  EXPECT_EQ(Depth(), 1);
  _ZDCChkRepTraceEnter(gNullFormat);
  _ZDCChkRepTraceLog(gNullFormat);
  _ZDCChkRepTraceWarning(gNullFormat);
  EXPECT_EQ(Depth(), 2);
  _ZDCChkRepTraceLeave(gNullFormat);
  EXPECT_EQ(Depth(), 1);
  _ZDCChkRepTraceError(gNullFormat);
  _ZDCChkRepTraceError(gNullFormat);
  EXPECT_EQ(Depth(), 0);
  EXPECT_TRUE(capture.Lines().empty());
}
#pragma GCC diagnostic pop

// Catches ChkRepRgIncr storing a negative depth, writing a line, or overflowing at the top.
TEST_F(TraceTest, TraceRgIncrClampsTheDepth) {
  struct Case {
    int start;
    int delta;
    int expected;
  };
  const Case cases[] = {
      {3, -5, 0}, {3, 2, 5}, {3, -3, 0}, {3, 0, 3}, {0, -1, 0}, {5, INT_MAX, INT_MAX}, {5, INT_MIN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.delta));
    (void)ChkRepRgIncr(INT_MIN);
    (void)ChkRepRgIncr(c.start);
    EXPECT_EQ(ChkRepRgIncr(c.delta), c.expected);
    EXPECT_EQ(Depth(), c.expected);
  }
  EXPECT_TRUE(capture.Lines().empty());
}

// Catches a macro that evaluates its arguments, writes, or moves the depth while the trace is off.
TEST_F(TraceTest, TraceMacroSkipsArgumentsWhileOff) {
  int evaluated = 0;
  auto costly = [&evaluated] { return ++evaluated; };
  CheckRepTrace.SetActive(0);
  ZAX_CHKREP_TRACE(Enter, "Op %d", costly());
  ZAX_CHKREP_TRACE(Log, "Op %d", costly());
  EXPECT_EQ(evaluated, 0);
  EXPECT_EQ(Depth(), 0);
  EXPECT_TRUE(capture.Lines().empty());

  CheckRepTrace.SetActive(1);
  ZAX_CHKREP_TRACE(Enter, "Op %d", costly());
  ZAX_CHKREP_TRACE(Log, "Op %d", costly());
  EXPECT_EQ(evaluated, 2);
  EXPECT_EQ(Depth(), 1);
  EXPECT_EQ(capture.Text(), "--> Op 1\n  --- Op 2\n");
}

}  // namespace
