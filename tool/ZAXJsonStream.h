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

class ZAXJsonStream {
 public:
  // Appends to `out` (not owned; it must outlive the writer). `indent` < 0 writes one line.
  ZAXJsonStream(std::string& out, int indent);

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
  void BeforeValue();
  void Open(char bracket);
  void Close(char bracket);
  void NewLine(std::size_t depth);

  std::string& out_;
  int indent_;
  std::vector<bool> empty_;  // per open container: nothing written in it yet
  bool afterKey_ = false;
};

// Appends `text` to `out` as the body of a JSON string (without the quotes), escaped as nlohmann's
// dump does: \" \\ \b \f \n \r \t, other bytes below 0x20 as \u00xx, everything else as it is, and each
// invalid UTF-8 sequence replaced by U+FFFD as its `replace` error handler does.
void ZAXJsonEscape(std::string& out, std::string_view text);
