// The baseline of the batch tool's time per document: what a user of the sample document API would
// write to read and parse the same documents alone, in one process.
//
//   batch_load_parse make FOLDER N   writes Part0.ZAXPART ... Part<N-1>.ZAXPART into FOLDER
//   batch_load_parse time FILE...    loads, parses and releases every FILE, then prints the
//                                    microseconds per document on one line: wall clock, then CPU
//                                    time (user + system) of the process over the loop
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "SampleCorpusText.h"
#include "ZAXSampleDocument.h"
#include "ZAXSampleDocumentIO.h"

namespace {

// User and system CPU time of the process so far, in microseconds.
double CpuMicroseconds() {
  rusage usage{};
  (void)getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "make") == 0) {
    const int count = std::atoi(argv[3]);
    for (int d = 0; d < count; ++d) {
      std::ofstream out(std::string(argv[2]) + "/Part" + std::to_string(d) + ".ZAXPART", std::ios::binary);
      out << ZAXBenchSampleDocumentText(d);
      if (!out.flush()) {
        std::fprintf(stderr, "batch_load_parse: cannot write the corpus in '%s'\n", argv[2]);
        return 1;
      }
    }
    return 0;
  }
  if (argc < 3 || std::strcmp(argv[1], "time") != 0) {
    std::fprintf(stderr, "usage: batch_load_parse make FOLDER N | time FILE...\n");
    return 2;
  }
  const double cpuStart = CpuMicroseconds();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 2; i < argc; ++i) {
    std::string error;
    ZAXSampleDocument* document = ZAXSampleLoadDocument(argv[i], error);
    if (document == nullptr) {
      std::fprintf(stderr, "batch_load_parse: cannot read '%s': %s\n", argv[i], error.c_str());
      return 1;
    }
    document->Release();
  }
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  const double cpu = CpuMicroseconds() - cpuStart;
  std::printf("%.2f %.2f\n", spent.count() / (argc - 2), cpu / (argc - 2));
  return 0;
}
