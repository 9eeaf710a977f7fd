// Parser of the catalogue file format: "Key = \"text\";" lines, comments, escapes and placeholders.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "ZAXCatalogStore.h"

namespace zax_platform_internal {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A key runs up to the first blank, '=', quote or ';'.
bool EndsKey(char c) { return IsBlank(c) || c == '=' || c == '"' || c == ';'; }

void WarnSkipped(const char* path, std::size_t lineNumber, const char* why) {
  std::fprintf(stderr, "ZAXMsgCatalog: %s:%zu: %s\n", path, lineNumber, why);
}

// Collects the bytes of one line across read chunks, up to kMaxCatalogLine; a longer line is remembered as
// overlong and its bytes are dropped until its end.
class LineAssembler {
 public:
  LineAssembler(const char* path, ParsedCatalog* catalog) : _path(path), _catalog(catalog) {}

  void Feed(const char* data, std::size_t size) {
    while (size > 0) {
      const void* found = std::memchr(data, '\n', size);
      const std::size_t piece =
          found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : size;
      Append(data, piece);
      if (found == nullptr) return;
      EndLine();
      data += piece + 1;
      size -= piece + 1;
    }
  }

  // Ends the last line when the file does not end with a line end.
  void Finish() {
    if (!_line.empty() || _overlong) EndLine();
  }

 private:
  void Append(const char* data, std::size_t size) {
    if (_overlong) return;
    if (_line.size() + size > kMaxCatalogLine + 1) {  // +1 leaves room for a '\r' before the '\n'
      _overlong = true;
      _line.clear();
      return;
    }
    _line.append(data, size);
  }

  void EndLine() {
    ++_lineNumber;
    if (!_line.empty() && _line.back() == '\r') _line.pop_back();
    if (_overlong || _line.size() > kMaxCatalogLine) {
      WarnSkipped(_path, _lineNumber, "line too long, skipped");
    } else {
      std::string_view view(_line);
      // A byte-order mark opening the file is not part of the first line.
      if (_lineNumber == 1 && view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
      switch (ParseCatalogLine(view, _key, _text)) {
        case LineKind::kEntry:
          _catalog->texts.insert_or_assign(_key, _text);  // a later duplicate replaces the earlier one
          break;
        case LineKind::kMalformed:
          WarnSkipped(_path, _lineNumber, "malformed line skipped");
          break;
        case LineKind::kIgnored:
          break;
      }
    }
    _line.clear();
    _overlong = false;
  }

  const char* _path;
  ParsedCatalog* _catalog;
  std::string _line;
  bool _overlong = false;
  std::size_t _lineNumber = 0;
  std::string _key;
  std::string _text;
};

}  // namespace

LineKind ParseCatalogLine(std::string_view line, std::string& key, std::string& text) {
  const std::size_t n = line.size();
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < n && IsBlank(line[i])) ++i;
  };
  skipBlanks();
  if (i == n || line[i] == '#' || line.substr(i, 2) == "//") return LineKind::kIgnored;
  // Texts are handed out as C strings: a NUL byte would silently cut them.
  if (line.find('\0') != std::string_view::npos) return LineKind::kMalformed;

  const std::size_t keyStart = i;
  while (i < n && !EndsKey(line[i])) ++i;
  if (i == keyStart) return LineKind::kMalformed;
  key.assign(line.substr(keyStart, i - keyStart));

  skipBlanks();
  if (i == n || line[i] != '=') return LineKind::kMalformed;
  ++i;
  skipBlanks();
  if (i == n || line[i] != '"') return LineKind::kMalformed;
  ++i;

  text.clear();
  bool closed = false;
  while (i < n && !closed) {
    const char c = line[i++];
    if (c == '"') {
      closed = true;
    } else if (c != '\\') {
      text.push_back(c);
    } else {
      if (i == n) return LineKind::kMalformed;
      switch (line[i++]) {
        case 'n':
          text.push_back('\n');
          break;
        case 't':
          text.push_back('\t');
          break;
        case '"':
          text.push_back('"');
          break;
        case '\\':
          text.push_back('\\');
          break;
        default:
          return LineKind::kMalformed;
      }
    }
  }
  if (!closed) return LineKind::kMalformed;

  skipBlanks();
  if (i < n && line[i] == ';') {
    ++i;
    skipBlanks();
  }
  return i == n ? LineKind::kEntry : LineKind::kMalformed;
}

void ParseCatalogStream(std::FILE* file, const char* path, ParsedCatalog* catalog) {
  LineAssembler lines(path, catalog);
  char buffer[16 * 1024];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    if (got == 0) break;
    lines.Feed(buffer, got);
  }
  lines.Finish();
}

std::string SubstituteParams(const std::string& text, const ZAXUnicodeString* params, int count) {
  if (params == nullptr || count <= 0) return text;
  const int available = count < 9 ? count : 9;
  std::string result;
  result.reserve(text.size());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] == '{' && i + 2 < n && text[i + 2] == '}' && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const int index = text[i + 1] - '1';
      if (index < available) {
        result += params[index].Utf8();
        i += 2;
        continue;
      }
    }
    result.push_back(text[i]);
  }
  return result;
}

bool IsPlainCatalogName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name.find("..") != std::string_view::npos) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace zax_platform_internal
