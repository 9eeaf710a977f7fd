// A JSON writer that appends to a string as values are produced, without building a tree: the SARIF
// log and the JSON result of a run of 10^5 documents are written with it in one pass. Its bytes are
// those of nlohmann::json::dump(indent, ' ', false, error_handler_t::replace) of the same values in
// the same key order: two-space (or any) indentation or none, "{}" and "[]" for empty containers,
// strings escaped alike and invalid UTF-8 replaced by U+FFFD alike. The caller writes the keys of an
// object in the order the replaced tree had (sorted for nlohmann::json, insertion for ordered_json).
// Not thread-safe; one writer per output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ZAXThreads.h"

class ZAXJsonStream {
 public:
  // Appends to `out` (not owned; it must outlive the writer). `indent` < 0 writes one line.
  ZAXJsonStream(std::string& out, int indent);
  // Appends to `chunks` (not owned), whose concatenation is the text: a new chunk after each part
  // written by Items, so that a large text is never copied into one string.
  ZAXJsonStream(std::vector<std::string>& chunks, int indent);

  // Writes the elements of the innermost open array (or the members of an object) that `item(stream,
  // i)` writes for every i below `n`, in that order, as if written one after the other on this
  // writer: parts of the range are written on a few threads, each on a writer of its own, and joined.
  // `item` may write nothing for some i; it must not throw and may touch only shared data it reads.
  template <typename Item>
  void Items(std::size_t n, const Item& item);

  // Open and close a container; REQUIRES: Key() before a value inside an object, none in an array.
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The key of the next value; REQUIRES: inside an object.
  void Key(std::string_view key);

  void String(std::string_view text);
  void Int(long long value);
  void UInt(unsigned long long value);
  void Bool(bool value);
  void Null();

  // Key() then the value.
  void Field(std::string_view key, std::string_view text) { Key(key), String(text); }
  void Field(std::string_view key, const char* text) { Key(key), String(text); }
  void Field(std::string_view key, const std::string& text) { Key(key), String(text); }
  void Field(std::string_view key, long long value) { Key(key), Int(value); }
  void Field(std::string_view key, int value) { Key(key), Int(value); }
  void Field(std::string_view key, long value) { Key(key), Int(value); }
  void Field(std::string_view key, bool value) { Key(key), Bool(value); }

 private:
  // A writer of a part of the innermost container of a writer at `depth`, as if nothing preceded it.
  ZAXJsonStream(std::string& out, int indent, std::size_t depth);
  // Appends the parts written at this writer's depth, in order (a "," before each but the first
  // element); takes their text.
  void AppendParts(std::vector<std::string>& parts);

  void BeforeValue();
  void Open(char bracket);
  void Close(char bracket);
  void NewLine(std::size_t depth);

  std::string* out_;                            // where the next bytes go
  std::vector<std::string>* chunks_ = nullptr;  // in chunk mode, the chunks (out_ is the last)
  int indent_;
  std::vector<bool> empty_;  // per open container: nothing written in it yet
  bool afterKey_ = false;
};

template <typename Item>
void ZAXJsonStream::Items(std::size_t n, const Item& item) {
  const std::size_t parts = n < 512 ? 1 : 32;
  if (parts == 1) {
    for (std::size_t i = 0; i < n; ++i) item(*this, i);
    return;
  }
  std::vector<std::string> texts(parts);
  ZAXBatchForEachOnThreads(
      parts,
      [&](std::size_t p) {
        ZAXJsonStream part(texts[p], indent_, empty_.size());
        for (std::size_t i = n * p / parts; i < n * (p + 1) / parts; ++i) item(part, i);
      },
      1);
  AppendParts(texts);
}

// The concatenation of `chunks` (in one allocation).
std::string ZAXJoinChunks(const std::vector<std::string>& chunks);

// Appends `text` to `out` as the body of a JSON string (without the quotes), escaped as nlohmann's
// dump does: \" \\ \b \f \n \r \t, other bytes below 0x20 as \u00xx, everything else as it is, and each
// invalid UTF-8 sequence replaced by U+FFFD as its `replace` error handler does.
void ZAXJsonEscape(std::string& out, std::string_view text);
