// UTF-8 repair and terminal escaping.
#include "ZAXTextSafety.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at `text[i]`, or 0 when none starts there.
std::size_t ValidSequence(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  std::size_t length = 0;
  unsigned min = 0;
  unsigned code = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2, min = 0x80, code = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3, min = 0x800, code = c & 0x0Fu;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4, min = 0x10000, code = c & 0x07u;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(i + k) & 0x3Fu);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

bool ZAXIsPrintableAscii(std::string_view text) {
  // Eight bytes a step (every line the tool prints is tested): a byte below 0x20 borrows into its top
  // bit when 0x20 is taken from it, a byte above 0x7E carries into it when 0x01 is added, and a byte
  // with the top bit set has it already; the tests are exact for each byte as long as no borrow or
  // carry crosses between bytes, which the masks by ~x and the adds below 0x80 ensure.
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  std::uint64_t bad = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t x;
    std::memcpy(&x, text.data() + i, sizeof x);
    bad |= ((x - kOnes * 0x20) & ~x) | ((x & ~kHigh) + kOnes * 0x01) | x;
  }
  if ((bad & kHigh) != 0) return false;
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(static_cast<unsigned char>(text[i]) - 0x20) >= 0x5F) return false;
  }
  return true;
}

bool ZAXIsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = ValidSequence(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string ZAXValidUtf8(const std::string& text) {
  // Valid runs are copied whole; only the bytes of an invalid sequence are looked at twice.
  std::string out;
  out.reserve(text.size());
  std::size_t plain = 0;  // start of the valid bytes not yet copied
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = ValidSequence(text, i);
    if (length != 0) {
      i += length;
      continue;
    }
    out.append(text, plain, i - plain);
    out += kReplacement;
    plain = ++i;
  }
  out.append(text, plain, text.size() - plain);
  return out;
}

std::string ZAXValidUtf8(std::string&& text) {
  if (ZAXIsValidUtf8(text)) return std::move(text);
  return ZAXValidUtf8(static_cast<const std::string&>(text));
}

std::string ZAXTerminalSafe(const std::string& text) {
  std::string out;
  ZAXAppendTerminalSafe(out, text);
  return out;
}

void ZAXAppendTerminalSafe(std::string& out, std::string_view text) {
  // The common text (names, messages, paths) is printable ASCII: nothing to do.
  if (ZAXIsPrintableAscii(text)) {
    out.append(text);
    return;
  }
  const std::string valid = ZAXValidUtf8(std::string(text));
  out.reserve(out.size() + valid.size());
  char escape[8];
  for (std::size_t i = 0; i < valid.size(); ++i) {
    const auto c = static_cast<unsigned char>(valid[i]);
    if (c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7F) || (c >= 0x80 && c != 0xC2)) {
      out += valid[i];
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == 0xC2) {
      const auto next = static_cast<unsigned char>(valid[i + 1]);  // valid UTF-8: a continuation follows
      if (next >= 0x80 && next <= 0x9F) {
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(next));
        out += escape;
      } else {
        out += valid[i];
        out += valid[i + 1];
      }
      ++i;
    } else {
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c));
      out += escape;
    }
  }
}
