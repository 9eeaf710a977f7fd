// The trace file named by "ZAX_TRACE_FILE" when it is no regular file: the trace must not block on
// a FIFO nor write into a device or a folder; it warns on standard error and keeps its usual output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "ZAXTestSupport.h"
#include "ZAXTrace.h"

// Catches a trace whose construction blocks on a FIFO (no reader), or that takes a device or a folder
// for its file, silently or not.
TEST(PlatformTraceFile, SpecialFilesAreRefusedWithAWarning) {
  zax_test::TempDir dir;
  const std::string fifo = dir.File("fifo");
  const std::string folder = dir.File("folder");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const zax_test::ScopedEnv on("ZAX_TRACE", "FileTrace");
  for (const std::string& path : {fifo, std::string("/dev/zero"), folder, std::string("/dev/full")}) {
    SCOPED_TRACE(path);
    const zax_test::ScopedEnv file("ZAX_TRACE_FILE", path.c_str());
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    {
      ZAXTrace trace("FileTrace", "", ZAXTraModeDefault, "STDOUT", 1024);
      (void)trace.TraPutLN("a line");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a line\n");
    const std::string reason = path == fifo     ? "No such device or address"
                               : path == folder ? "Is a directory"
                                                : "not a regular file";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ZAXTrace FileTrace: cannot open trace file " + path + ": " + reason + "\n");
  }
}
