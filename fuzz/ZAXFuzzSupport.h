// Helpers shared by the fuzz targets and by the unit test that replays their findings.
//
// A target is a function `std::string Run...(const uint8_t* data, size_t size)` that drives the library
// with one input and answers "" when every invariant held, or a sentence naming the broken one. The
// libFuzzer executables abort on a non-empty answer (ZAX_FUZZ_MAIN); the replay test expects "".
// Targets run on one thread; the scratch folder and the environment they set are process-wide.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "ZAXTrace.h"

namespace zax_fuzz {

// Turns the input bytes into choices, from the front. Once the input is used up every read answers 0,
// false or "", so any input, the empty one included, is a complete program.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : _data(data), _size(size) {}

  bool Empty() const { return _pos >= _size; }
  uint8_t Byte() { return Empty() ? 0 : _data[_pos++]; }
  bool Flag() { return (Byte() & 1u) != 0; }
  // A value in [0, bound); 0 when `bound` is 0.
  unsigned Below(unsigned bound) {
    if (bound == 0) return 0;
    unsigned value = Byte();
    if (bound > 256) value = (value << 8) | Byte();
    return value % bound;
  }
  // Any int, from four bytes.
  int Int() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | Byte();
    int result;
    std::memcpy(&result, &value, sizeof result);
    return result;
  }
  short Short() {
    const uint16_t value = static_cast<uint16_t>((Byte() << 8) | Byte());
    short result;
    std::memcpy(&result, &value, sizeof result);
    return result;
  }
  // A string of up to `maxLength` bytes: one length byte, then the bytes.
  std::string Bytes(size_t maxLength) {
    size_t length = Byte();
    if (length > maxLength) length = maxLength;
    if (length > _size - _pos) length = Empty() ? 0 : _size - _pos;
    std::string text(reinterpret_cast<const char*>(_data + _pos), length);
    _pos += length;
    return text;
  }
  // Every byte not read yet.
  std::string Rest() {
    std::string text =
        Empty() ? std::string() : std::string(reinterpret_cast<const char*>(_data + _pos), _size - _pos);
    _pos = _size;
    return text;
  }

 private:
  const uint8_t* _data;
  size_t _size;
  size_t _pos = 0;
};

// A folder of the process, created on first use under $TMPDIR (or /tmp) and removed with its content
// when the process exits normally. Empty when it cannot be created.
inline const std::string& ScratchDir() {
  struct Holder {
    std::string path;
    Holder() {
      const char* base = getenv("TMPDIR");
      std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zaxfuzz.XXXXXX";
      std::vector<char> buffer(pattern.begin(), pattern.end());
      buffer.push_back('\0');
      if (mkdtemp(buffer.data()) != nullptr) path = buffer.data();
    }
    ~Holder() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  };
  static Holder holder;
  return holder.path;
}

// Replaces the file's content by the bytes; false when it cannot be written.
inline bool WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// printf-style failure sentence of a target.
inline std::string Failure(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string Failure(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
inline bool IsValidUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t extra;
    uint32_t point;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0u) == 0xC0u) {
      extra = 1;
      point = c & 0x1Fu;
    } else if ((c & 0xF0u) == 0xE0u) {
      extra = 2;
      point = c & 0x0Fu;
    } else if ((c & 0xF8u) == 0xF0u) {
      extra = 3;
      point = c & 0x07u;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0u) != 0x80u) return false;
      point = (point << 6) | (next & 0x3Fu);
    }
    static const uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    if (point < kMinimum[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// Number of code points of well-formed UTF-8 text.
inline int CodePoints(const std::string& text) {
  int count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
  return count;
}

// Switches `trace` on (so that every trace line of the library is formatted and its arguments
// evaluated) with a sink that drops the lines, or off.
inline void SetTraceFormatting(ZAXTrace& trace, bool on) {
  trace.SetLineSink(on ? [](void*, const char*) {} : static_cast<ZAXTrace::LineSink>(nullptr), nullptr);
  trace.SetActive(on ? 1 : 0);
}

// Standard error sent to /dev/null while alive (for parsers that warn on every bad line); restored
// at the end of the scope. A sanitizer report written meanwhile is lost, but the crash still ends
// the run and libFuzzer still saves the input.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    _saved = dup(2);
    FILE* null = std::fopen("/dev/null", "w");
    if (null != nullptr) {
      dup2(fileno(null), 2);
      std::fclose(null);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;
  ~QuietStderr() {
    std::fflush(stderr);
    if (_saved >= 0) {
      dup2(_saved, 2);
      close(_saved);
    }
  }

 private:
  int _saved = -1;
};

}  // namespace zax_fuzz

// Defines the libFuzzer entry point of an executable around one target: a broken invariant aborts
// with its sentence, which libFuzzer reports as a crash and saves as an artifact.
#define ZAX_FUZZ_MAIN(target)                                                   \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {     \
    const std::string failure = target(data, size);                             \
    if (!failure.empty()) {                                                     \
      std::fprintf(stderr, "ZAXFuzz: invariant broken: %s\n", failure.c_str()); \
      std::fflush(stderr);                                                      \
      std::abort();                                                             \
    }                                                                           \
    return 0;                                                                   \
  }
