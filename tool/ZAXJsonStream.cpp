// The streaming JSON writer.
#include "ZAXJsonStream.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace {

// True when every byte of `text` is ASCII: then escaping needs no UTF-8 decoding.
bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

void ZAXJsonEscape(std::string& out, std::string_view text) {
  if (!IsAscii(text)) {
    // Rare (names and messages in other scripts, broken bytes): nlohmann's own escaping, so that the
    // replacement of invalid sequences is exactly its own.
    const std::string quoted =
        nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    out.append(quoted, 1, quoted.size() - 2);
    return;
  }
  static const char* const kHex = "0123456789abcdef";
  std::size_t plain = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
        out.append(escape, sizeof escape);
      }
    }
  }
  out.append(text.data() + plain, text.size() - plain);
}

std::string ZAXJoinChunks(const std::vector<std::string>& chunks) {
  std::size_t size = 0;
  for (const std::string& chunk : chunks) size += chunk.size();
  std::string text;
  text.reserve(size);
  for (const std::string& chunk : chunks) text += chunk;
  return text;
}

ZAXJsonStream::ZAXJsonStream(std::string& out, int indent) : out_(&out), indent_(indent) {}

ZAXJsonStream::ZAXJsonStream(std::vector<std::string>& chunks, int indent)
    : out_(&chunks.emplace_back()), chunks_(&chunks), indent_(indent) {}

ZAXJsonStream::ZAXJsonStream(std::string& out, int indent, std::size_t depth)
    : out_(&out), indent_(indent), empty_(depth, false) {
  if (!empty_.empty()) empty_.back() = true;
}

void ZAXJsonStream::AppendParts(std::vector<std::string>& parts) {
  for (std::string& part : parts) {
    if (part.empty()) continue;
    // The part's first element was written as the first of its container: "\n" and the
    // indentation, or nothing on one line; the "," goes before it when an element precedes it here.
    if (!empty_.back()) *out_ += ',';
    empty_.back() = false;
    if (chunks_ == nullptr) {
      *out_ += part;
      continue;
    }
    chunks_->push_back(std::move(part));
    out_ = &chunks_->emplace_back();  // (the push may have moved the chunks)
  }
}

void ZAXJsonStream::NewLine(std::size_t depth) {
  *out_ += '\n';
  out_->append(depth * static_cast<std::size_t>(indent_), ' ');
}

void ZAXJsonStream::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (empty_.empty()) return;
  if (!empty_.back()) *out_ += ',';
  empty_.back() = false;
  if (indent_ >= 0) NewLine(empty_.size());
}

void ZAXJsonStream::Open(char bracket) {
  BeforeValue();
  *out_ += bracket;
  empty_.push_back(true);
}

void ZAXJsonStream::Close(char bracket) {
  const bool wasEmpty = empty_.back();
  empty_.pop_back();
  if (!wasEmpty && indent_ >= 0) NewLine(empty_.size());
  *out_ += bracket;
}

void ZAXJsonStream::BeginObject() { Open('{'); }
void ZAXJsonStream::EndObject() { Close('}'); }
void ZAXJsonStream::BeginArray() { Open('['); }
void ZAXJsonStream::EndArray() { Close(']'); }

void ZAXJsonStream::Key(std::string_view key) {
  BeforeValue();
  *out_ += '"';
  ZAXJsonEscape(*out_, key);
  *out_ += indent_ >= 0 ? "\": " : "\":";
  afterKey_ = true;
}

void ZAXJsonStream::String(std::string_view text) {
  BeforeValue();
  *out_ += '"';
  ZAXJsonEscape(*out_, text);
  *out_ += '"';
}

void ZAXJsonStream::Int(long long value) {
  BeforeValue();
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out_->append(digits, static_cast<std::size_t>(end - digits));
}

void ZAXJsonStream::UInt(unsigned long long value) {
  BeforeValue();
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out_->append(digits, static_cast<std::size_t>(end - digits));
}

void ZAXJsonStream::Bool(bool value) {
  BeforeValue();
  *out_ += value ? "true" : "false";
}

void ZAXJsonStream::Null() {
  BeforeValue();
  *out_ += "null";
}
