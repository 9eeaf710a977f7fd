// Micro-test of what the kernel lets P processes do at once: each of P processes repeats one small
// operation (the kinds a batch task does per document) for a fixed time, in its own folder or in one
// folder shared by all, and the rate of the P processes is set against P times the rate of one
// process measured just before it. A pure CPU loop shows what the machine's cores do without the
// kernel. Built and run by kernel-scaling.sh; prints one line per operation and P.
//
// usage: kernel-scaling FOLDER SECONDS P... (FOLDER is made and emptied by the caller)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One operation, repeated by a process in folder `dir` (its own or the shared one); `tag` makes the
// names of one process its own inside a shared folder.
struct Operation {
  const char* name;
  bool shared;  // true: every process works in FOLDER/shared; false: in FOLDER/p<k>
  void (*prepare)(const std::string& dir, const std::string& tag);
  void (*run)(const std::string& dir, const std::string& tag, long i);
};

volatile unsigned long gSink = 0;

void NoPrepare(const std::string&, const std::string&) {}

void CpuLoop(const std::string&, const std::string&, long i) {
  unsigned long x = static_cast<unsigned long>(i);
  for (int k = 0; k < 2000; ++k) x = x * 6364136223846793005UL + 1442695040888963407UL;
  gSink = gSink + x;
}

void Getppid(const std::string&, const std::string&, long) {
  gSink = gSink + static_cast<unsigned long>(getppid());
}

void PrepareDocument(const std::string& dir, const std::string& tag) {
  const std::string path = dir + "/doc" + tag;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string text(1200, 'x');
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
}

void Stat(const std::string& dir, const std::string& tag, long) {
  struct stat info;
  (void)::stat((dir + "/doc" + tag).c_str(), &info);
}

void StatMissing(const std::string& dir, const std::string& tag, long) {
  struct stat info;
  (void)::stat((dir + "/absent" + tag).c_str(), &info);
}

void OpenReadClose(const std::string& dir, const std::string& tag, long) {
  char buffer[4096];
  const int fd = ::open((dir + "/doc" + tag).c_str(), O_RDONLY | O_CLOEXEC);
  (void)!::read(fd, buffer, sizeof buffer);
  ::close(fd);
}

// A record written as the tool wrote one per document: a temporary file, written, closed, renamed.
void CreateRename(const std::string& dir, const std::string& tag, long i) {
  static const std::string text(400, 'r');
  const std::string name = dir + "/rec" + tag + "-" + std::to_string(i % 4096);
  const std::string temporary = name + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
  (void)::rename(temporary.c_str(), name.c_str());
}

// A document's save: a new temporary file renamed over the document.
void SaveOver(const std::string& dir, const std::string& tag, long) {
  static const std::string text(1200, 's');
  const std::string name = dir + "/doc" + tag;
  const std::string temporary = name + ".saving";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
  (void)::rename(temporary.c_str(), name.c_str());
}

// A new report as the tool writes one per document: a temporary file relative to the folder's open
// descriptor, written, closed and renamed to a name that does not exist yet (without replacing).
void NewReport(const std::string& dir, const std::string&, long i) {
  static const std::string text(1300, 'r');
  static int folder = -1;
  if (folder < 0) folder = ::open(dir.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
  // The process id keeps the names of the one-process and the P-process measures apart.
  const std::string name = "report" + std::to_string(::getpid()) + "-" + std::to_string(i);
  const std::string temporary = "." + name + ".tmp";
  const int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
  (void)::renameat2(folder, temporary.c_str(), folder, name.c_str(), RENAME_NOREPLACE);
}

// A record as one line appended to a file the process keeps open.
int gAppendFd = -1;
void PrepareAppend(const std::string& dir, const std::string& tag) {
  gAppendFd =
      ::open((dir + "/records" + tag + ".jsonl").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}
void Append(const std::string&, const std::string&, long) {
  static const std::string text = std::string(399, 'a') + "\n";
  (void)!::write(gAppendFd, text.data(), text.size());
}

const Operation kOperations[] = {
    {"cpu loop", false, NoPrepare, CpuLoop},
    {"getppid", false, NoPrepare, Getppid},
    {"stat, own folder", false, PrepareDocument, Stat},
    {"stat, shared folder", true, PrepareDocument, Stat},
    {"stat of a missing name, shared", true, NoPrepare, StatMissing},
    {"open+read+close, own folder", false, PrepareDocument, OpenReadClose},
    {"open+read+close, shared folder", true, PrepareDocument, OpenReadClose},
    {"create+write+rename, own folder", false, NoPrepare, CreateRename},
    {"create+write+rename, shared folder", true, NoPrepare, CreateRename},
    {"new report (dirfd, no replace), own", false, NoPrepare, NewReport},
    {"new report (dirfd, no replace), shared", true, NoPrepare, NewReport},
    {"save over a document, own folder", false, PrepareDocument, SaveOver},
    {"save over a document, shared folder", true, PrepareDocument, SaveOver},
    {"append a line to an open file, own", false, PrepareAppend, Append},
};

// Runs `op` in `p` processes for `seconds`; answers the operations per second of all of them.
double Rate(const Operation& op, const std::string& folder, int p, double seconds) {
  int start[2], done[2];
  if (::pipe(start) != 0 || ::pipe(done) != 0) std::exit(2);
  std::vector<pid_t> children;
  for (int k = 0; k < p; ++k) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const std::string dir = op.shared ? folder + "/shared" : folder + "/p" + std::to_string(k);
      ::mkdir(dir.c_str(), 0755);
      const std::string tag = std::to_string(k);
      op.prepare(dir, tag);
      char go;
      ::close(start[1]);
      (void)!::read(start[0], &go, 1);  // all start together
      const auto end = Clock::now() + std::chrono::duration<double>(seconds);
      long n = 0;
      while (Clock::now() < end) {
        for (int j = 0; j < 64; ++j) op.run(dir, tag, n++);
      }
      (void)!::write(done[1], &n, sizeof n);
      if (gAppendFd >= 0) ::close(gAppendFd);
      ::_exit(0);
    }
    children.push_back(pid);
  }
  ::close(start[0]);
  ::close(done[1]);
  ::close(start[1]);  // every child reads end of file: go
  long total = 0;
  for (int k = 0; k < p; ++k) {
    long n = 0;
    if (::read(done[0], &n, sizeof n) == sizeof n) total += n;
  }
  ::close(done[0]);
  for (const pid_t pid : children) ::waitpid(pid, nullptr, 0);
  return static_cast<double>(total) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s FOLDER SECONDS P...\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const double seconds = std::atof(argv[2]);
  std::printf("%-38s %4s %12s %12s %6s\n", "operation", "P", "one (op/s)", "P (op/s)", "ratio");
  for (const Operation& op : kOperations) {
    for (int a = 3; a < argc; ++a) {
      const int p = std::atoi(argv[a]);
      const double one = Rate(op, folder, 1, seconds);
      const double all = Rate(op, folder, p, seconds);
      std::printf("%-38s %4d %12.0f %12.0f %6.2f\n", op.name, p, one, all, all / (p * one));
      std::fflush(stdout);
    }
  }
  return 0;
}
