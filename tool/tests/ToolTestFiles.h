// File helpers shared by the batch tool's tests: whole-file reads and writes, fresh temporary
// folders, and the names of the sample documents.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace zax_tool_test {

// The sample documents of the sample module (examples/documents).
inline const char* const kSamples[] = {"Bracket.ZAXPART", "Gearbox.ZAXPRODUCT", "Plate.ZAXPART",
                                       "Untitled.ZAXPART"};

// The whole content of `path`; "" when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces (or creates) `path` with `text`.
inline void WriteAll(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A new, empty folder `<prefix>.XXXXXX` under the test's temporary folder (TEST_TMPDIR, else /tmp).
inline std::filesystem::path FreshDir(const char* prefix = "zaxbatch") {
  const char* base = getenv("TEST_TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/" + prefix + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const char* made = mkdtemp(name.data());
  EXPECT_NE(made, nullptr);
  return made != nullptr ? std::filesystem::path(made) : std::filesystem::path("/tmp");
}

}  // namespace zax_tool_test
