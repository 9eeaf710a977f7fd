// Helpers shared by the unit tests: trace capture, environment and temporary files, and a counting
// component fake.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ZAXBaseUnknown.h"
#include "ZAXTrace.h"

namespace zax_test {

// Captures the lines written on a trace while alive; the trace is switched on for that time.
class TraceCapture {
 public:
  explicit TraceCapture(ZAXTrace& trace) : _trace(trace), _wasActive(trace.IsActive()) {
    _trace.SetLineSink(&TraceCapture::Sink, this);
    _trace.SetActive(1);
  }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;
  ~TraceCapture() {
    _trace.SetActive(_wasActive);
    _trace.SetLineSink(nullptr, nullptr);
  }
  const std::vector<std::string>& Lines() const { return _lines; }
  // Every line followed by "\n", for one comparison against an expected text.
  std::string Text() const {
    std::string text;
    for (const std::string& line : _lines) text += line + "\n";
    return text;
  }
  bool Contains(const std::string& line) const {
    for (const std::string& l : _lines) {
      if (l.find(line) != std::string::npos) return true;
    }
    return false;
  }
  void Clear() { _lines.clear(); }

 private:
  static void Sink(void* context, const char* line) {
    static_cast<TraceCapture*>(context)->_lines.emplace_back(line);
  }
  ZAXTrace& _trace;
  int _wasActive;
  std::vector<std::string> _lines;
};

// Sets (or unsets, with a null value) an environment variable for the scope, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : _name(name) {
    const char* old = getenv(name);
    _hadOld = old != nullptr;
    if (_hadOld) _old = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (_hadOld) {
      setenv(_name.c_str(), _old.c_str(), 1);
    } else {
      unsetenv(_name.c_str());
    }
  }

 private:
  std::string _name;
  std::string _old;
  bool _hadOld = false;
};

// A fresh directory for one test, removed with its content at the end of the scope.
class TempDir {
 public:
  TempDir() {
    const char* base = getenv("ZAX_TEST_TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zaxtest.XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    _path = made != nullptr ? made : "/tmp";
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    const std::string command = "rm -rf '" + _path + "'";
    if (_path != "/tmp") (void)std::system(command.c_str());
  }
  const std::string& Path() const { return _path; }
  std::string File(const std::string& name) const { return _path + "/" + name; }

 private:
  std::string _path;
};

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// A component that counts its references and notes its deletion in a flag owned by the test.
class CountingComponent : public ZAXBaseUnknown {
 public:
  explicit CountingComponent(bool* deleted = nullptr, const char* name = "CountingComponent")
      : _deleted(deleted), _name(name) {}
  ~CountingComponent() override {
    if (_deleted != nullptr) *_deleted = true;
  }
  unsigned long AddRef() override {
    ++addRefCalls;
    return ZAXBaseUnknown::AddRef();
  }
  unsigned long Release() override {
    ++releaseCalls;
    return ZAXBaseUnknown::Release();
  }
  const char* IsA() const override { return _name; }
  int addRefCalls = 0;
  int releaseCalls = 0;

 private:
  bool* _deleted;
  const char* _name;
};

}  // namespace zax_test
