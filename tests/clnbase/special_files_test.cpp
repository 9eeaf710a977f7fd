// Outside files that are not regular files or are huge: the administrator's list, the report file and
// the input of GetGlobalStat named as a FIFO, /dev/zero, a folder or /dev/full; the caps on what is
// read; write failures of the report append; and the administrator's list read once while unchanged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportTestPeer.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXClnBaseTesting.h"
#include "ZAXTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// The special files of the tests: a FIFO nobody writes to or reads from, two devices and a folder.
class SpecialFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fifo = dir.File("fifo");
    folder = dir.File("folder");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  }
  std::vector<std::string> Paths() const { return {fifo, "/dev/zero", folder, "/dev/full"}; }

  // Runs `step` and checks that it finished within a second.
  static void WithinASecond(const std::function<void()>& step) {
    const Clock::time_point start = Clock::now();
    step();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  }

  zax_test::TempDir dir;
  std::string fifo;
  std::string folder;
};

// "allBut=<flag> [code,...]" of one call.
std::string AdminList() {
  int allBut = 0;
  ZAXListValZAXUnicodeString codes;
  GetAdminErrorList(allBut, codes);
  std::string text = "allBut=" + std::to_string(allBut) + " [";
  for (int i = 1; i <= codes.Size(); ++i) text += std::string(i > 1 ? "," : "") + codes[i].ConvertToChar();
  return text + "]";
}

// Gives `path` a modification time long past, so that its list may be kept.
void AgeFile(const std::string& path, long seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

// Catches an administrator's list that blocks on a FIFO, reads /dev/zero without end, or is taken
// from a folder or a device: each gives an empty list and the warning, at once.
TEST_F(SpecialFiles, AdministratorListIsARegularFileOnly) {
  for (const std::string& path : Paths()) {
    SCOPED_TRACE(path);
    const zax_test::ScopedEnv env("CHECKREP_ERROR_LIST", path.c_str());
    zax_test::TraceCapture trace(CheckRepTrace);
    WithinASecond([] { EXPECT_EQ(AdminList(), "allBut=0 []"); });
    EXPECT_EQ(trace.Lines().back(),
              "*** ZAXCleanerUtilities:GetAdminErrorList - AdminFile can not be Opened");
  }
}

// Catches a report append that blocks on a FIFO or writes into a device or a folder, or that fails
// without a warning naming the file and the reason; the report itself is unchanged.
TEST_F(SpecialFiles, ReportFileIsARegularFileOnly) {
  // A FIFO with a reader waiting opens for writing: it must still be refused.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (const std::string& path : Paths()) {
    SCOPED_TRACE(path);
    ZAXCheckReport report(path.c_str(), 0, 0);
    zax_test::TraceCapture trace(CheckRepTrace);
    WithinASecond([&report] { report.WriteAfterCheck(0); });
    const std::string reason = path == folder ? "Is a directory" : "not a regular file";
    EXPECT_TRUE(
        trace.Contains("*** ZAXCheckReport:AppendTextReportToFile - cannot open " + path + ": " + reason))
        << trace.Text();
  }
  char byte = 0;
  EXPECT_LE(read(reader, &byte, 1), 0);  // nothing was written into the FIFO
  close(reader);
}

// Catches GetGlobalStat answering a heading for what is no report file, or blocking on a FIFO.
TEST_F(SpecialFiles, GlobalStatReadsARegularFileOnly) {
  for (const std::string& path : Paths()) {
    SCOPED_TRACE(path);
    ZAXCheckReport report(path.c_str(), 1, 0);
    zax_test::TraceCapture trace(CheckRepTrace);
    WithinASecond([&report] { EXPECT_STREQ(report.GetGlobalStat().ConvertToChar(), ""); });
    EXPECT_TRUE(
        trace.Contains("*** ZAXCheckReport:GetGlobalStat - cannot open " + path + ": not a regular file"))
        << trace.Text();
  }
}

// Catches a write failure of the report append that goes unreported: a file size limit makes the
// writes fail with EFBIG, which must show as one warning naming the file and the reason.
TEST_F(SpecialFiles, ReportWriteFailureWarns) {
  const std::string path = dir.File("report.txt");
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  {
    ZAXCheckReport report(path.c_str(), 0, 0);
    zax_test::TraceCapture trace(CheckRepTrace);
    report.WriteAfterCheck(0);
    EXPECT_TRUE(trace.Contains("*** ZAXCheckReport:AppendTextReportToFile - cannot write " + path +
                               ": File too large"))
        << trace.Text();
  }
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
  signal(SIGXFSZ, oldHandler);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_LE(info.st_size, 16);
}

// Catches a reader that reads a huge administrator's list to its end: it stops at the cap of 1 MiB,
// keeps the codes read so far and warns.
TEST_F(SpecialFiles, AdministratorListIsReadUpToItsCap) {
  const std::string path = dir.File("huge.txt");
  std::string content;
  for (int i = 0; i < 300000; ++i) content += "ABC_12\n";  // 2.1 MB, 7 bytes a code
  zax_test::WriteFile(path, content);
  const zax_test::ScopedEnv env("CHECKREP_ERROR_LIST", path.c_str());
  zax_test::TraceCapture trace(CheckRepTrace);
  int allBut = 0;
  ZAXListValZAXUnicodeString codes;
  GetAdminErrorList(allBut, codes);
  EXPECT_EQ(codes.Size(), (1 << 20) / 7);  // the last 4 bytes before the cap make no code
  EXPECT_TRUE(trace.Contains("*** ZAXCleanerUtilities:GetAdminErrorList - AdminFile <" + path +
                             "> read up to its first 1048576 bytes only"));
}

// Catches an administrator's list read again for every report while its file is unchanged, or kept
// after the file changed (its size, its modification time), or kept while its time stamp is too recent
// to tell a later change.
TEST_F(SpecialFiles, AdministratorListIsReadOncePerProcessWhileUnchanged) {
  const std::string path = dir.File("admin.txt");
  const zax_test::ScopedEnv env("CHECKREP_ERROR_LIST", path.c_str());
  zax_test::WriteFile(path, "AllBut\nDOC_3\n");
  AgeFile(path, 1600000000);
  const int before = ZAXClnBaseTesting::AdminListReadCount();
  for (int call = 0; call < 3; ++call) {
    zax_test::TraceCapture trace(CheckRepTrace);
    EXPECT_EQ(AdminList(), "allBut=1 [DOC_3]");
    // The trace is that of a read, whether the file was read or not.
    EXPECT_TRUE(trace.Contains("--- ZAXCleanerUtilities:GetAdminErrorList External File Error Code<DOC_3>"));
  }
  EXPECT_EQ(ZAXClnBaseTesting::AdminListReadCount(), before + 1);

  struct Step {
    const char* name;
    const char* content;
    long age;  // 0: left as written (now)
    const char* expected;
    int reads;  // reads of the three calls
  };
  const Step steps[] = {
      {"another size", "DOC_4\n", 1600000000, "allBut=0 [DOC_4]", 1},
      {"same size, another time", "DOC_5\n", 1600000100, "allBut=0 [DOC_5]", 1},
      {"just modified: read each time", "DOC_6\n", 0, "allBut=0 [DOC_6]", 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    zax_test::WriteFile(path, step.content);
    if (step.age != 0) AgeFile(path, step.age);
    const int reads = ZAXClnBaseTesting::AdminListReadCount();
    for (int call = 0; call < 3; ++call) EXPECT_EQ(AdminList(), step.expected);
    EXPECT_EQ(ZAXClnBaseTesting::AdminListReadCount(), reads + step.reads);
  }
}
