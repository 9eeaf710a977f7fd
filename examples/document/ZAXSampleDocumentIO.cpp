// Loader and saver of the sample document format.
#include "ZAXSampleDocumentIO.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kMaxFileBytes = 16u * 1024u * 1024u;
constexpr const char* kMagic = "ZAXSAMPLE";

// One line cut into words and quoted strings.
struct Tokens {
  std::vector<std::string> words;
  std::string error;  // empty when the line was cut without a problem
};

bool IsBareChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-' || c == '+' || c == ':' || c == '/';
}

Tokens Tokenize(const std::string& line) {
  Tokens tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '"') {
      std::string word;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d != '\\') {
          word += d;
          continue;
        }
        if (i >= line.size()) break;
        const char e = line[i++];
        if (e == 'n') {
          word += '\n';
        } else if (e == 't') {
          word += '\t';
        } else if (e == '"' || e == '\\') {
          word += e;
        } else {
          tokens.error = std::string("unknown escape '\\") + e + "'";
          return tokens;
        }
      }
      if (!closed) {
        tokens.error = "unterminated quoted text";
        return tokens;
      }
      tokens.words.push_back(word);
    } else if (c == '=' || (c == '-' && i + 1 < line.size() && line[i + 1] == '>')) {
      tokens.words.emplace_back(c == '=' ? "=" : "->");
      i += c == '=' ? 1 : 2;
    } else if (IsBareChar(c)) {
      std::string word;
      while (i < line.size() && IsBareChar(line[i]) &&
             !(line[i] == '-' && i + 1 < line.size() && line[i + 1] == '>')) {
        word += line[i++];
      }
      tokens.words.push_back(word);
    } else {
      tokens.error = std::string("unexpected character '") + c + "'";
      return tokens;
    }
  }
  return tokens;
}

// Parses a 16-bit integer written in decimal; false when `text` is none.
bool ParseShort(const std::string& text, short& value) {
  if (text.empty() || text.size() > 6) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  long number = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    number = number * 10 + (text[i] - '0');
  }
  if (text[0] == '-') number = -number;
  if (number < -32768 || number > 32767) return false;
  value = static_cast<short>(number);
  return true;
}

std::string Quote(const std::string& text) {
  bool bare = !text.empty() && text != "end";
  for (char c : text) bare = bare && IsBareChar(c);
  if (bare && text.find("->") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// Where the blocks of a file are, as byte offsets into its text: what a layout-keeping save copies.
struct Layout {
  struct Block {
    bool isSet = false;
    std::string name;       // the set's name (sets only)
    std::size_t gap = 0;    // start of the blank and comment lines before the block
    std::size_t start = 0;  // start of the block's first line
    std::size_t end = 0;    // just after the block's 'end' line
  };
  std::size_t headerEnd = 0;  // just after the 'ZAXSAMPLE 1' line
  std::vector<Block> blocks;
};

class Parser {
 public:
  Parser(const std::string& path, std::string& error, Layout* layout = nullptr)
      : _path(path), _error(error), _layout(layout) {}

  ZAXSampleDocument* Parse(const std::string& text) {
    ZAXSampleDocument* document = new ZAXSampleDocument(_path);
    if (!ParseInto(*document, text)) {
      document->Release();
      return nullptr;
    }
    document->SetDirty(0);
    _error.clear();
    return document;
  }

 private:
  bool Fail(int line, const std::string& message) {
    _error = _path + ":" + std::to_string(line) + ": " + message;
    return false;
  }

  bool ParseInto(ZAXSampleDocument& document, const std::string& text) {
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
      const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
      return Fail(static_cast<int>(line), "not a text file (NUL byte)");
    }
    enum { kHeader, kTop, kSet, kObject } state = kHeader;
    ZAXSamplePropertySet* set = nullptr;
    ZAXSampleObject* object = nullptr;
    int blockLine = 0;
    int number = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
      if (start == text.size() && number > 0) break;  // nothing after the last line end
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      const std::size_t lineStart = start;
      ++number;
      start = end + 1;
      const std::size_t lineEnd = std::min(start, text.size());
      const std::size_t first = line.find_first_not_of(" \t\r");
      if (first == std::string::npos || line[first] == '#') {
        if (end == text.size()) break;
        continue;
      }
      Tokens tokens = Tokenize(line);
      if (!tokens.error.empty()) return Fail(number, tokens.error);
      const std::vector<std::string>& w = tokens.words;
      switch (state) {
        case kHeader:
          if (w.size() != 2 || w[0] != kMagic)
            return Fail(number, "'ZAXSAMPLE 1' expected as the first line");
          if (w[1] != "1") return Fail(number, "unsupported format version '" + w[1] + "'");
          if (_layout != nullptr) _layout->headerEnd = _lastEnd = lineEnd;
          state = kTop;
          break;
        case kTop:
          if (w[0] == "propertyset") {
            if (w.size() != 2) return Fail(number, "'propertyset NAME' expected");
            if (document.GetStore()->Find(w[1]) != nullptr) {
              return Fail(number, "property set '" + w[1] + "' given twice");
            }
            set = document.GetStore()->FindOrCreate(w[1]);
            state = kSet;
          } else if (w[0] == "object") {
            if (w.size() != 3) return Fail(number, "'object NAME TYPE' expected");
            object = document.AddObject(w[1], w[2]);
            object->SetLine(number);
            state = kObject;
          } else {
            return Fail(number, "'propertyset' or 'object' expected, found '" + w[0] + "'");
          }
          blockLine = number;
          if (_layout != nullptr) {
            Layout::Block block;
            block.isSet = w[0] == "propertyset";
            if (block.isSet) block.name = w[1];
            block.gap = _lastEnd;
            block.start = lineStart;
            _layout->blocks.push_back(block);
          }
          break;
        case kSet:
          if (w.size() == 1 && w[0] == "end") {
            EndBlock(lineEnd);
            state = kTop;
          } else if (w.size() == 4 && w[2] == "=" && (w[0] == "short" || w[0] == "string")) {
            if (set->Find(w[1]) != nullptr) return Fail(number, "property '" + w[1] + "' given twice");
            ZAXSamplePropertyValue value;
            if (w[0] == "short") {
              value.kind = ZAXSamplePropertyValue::kShort;
              if (!ParseShort(w[3], value.number)) {
                return Fail(number, "'" + w[3] + "' is not a 16-bit integer");
              }
            } else {
              value.kind = ZAXSamplePropertyValue::kText;
              value.text = w[3];
            }
            set->Set(w[1], value);
          } else if (w[0] == "propertyset" || w[0] == "object") {
            return Fail(number, "'end' expected before '" + w[0] + "' (block opened on line " +
                                    std::to_string(blockLine) + ")");
          } else {
            return Fail(number, "'short NAME = NUMBER', 'string NAME = TEXT' or 'end' expected");
          }
          break;
        case kObject:
          if (w.size() == 1 && w[0] == "end") {
            EndBlock(lineEnd);
            state = kTop;
          } else if (w.size() == 4 && w[0] == "property" && w[2] == "=") {
            if (object->FindProperty(w[1]) != nullptr) {
              return Fail(number, "property '" + w[1] + "' given twice");
            }
            object->SetProperty(w[1], w[3]);
          } else if (w.size() == 4 && w[0] == "link" && w[2] == "->") {
            object->AddLink(w[1], w[3]);
          } else if (w[0] == "propertyset" || w[0] == "object") {
            return Fail(number, "'end' expected before '" + w[0] + "' (block opened on line " +
                                    std::to_string(blockLine) + ")");
          } else {
            return Fail(number, "'property KEY = VALUE', 'link ROLE -> NAME' or 'end' expected");
          }
          break;
      }
      if (end == text.size()) break;
    }
    if (state == kHeader) return Fail(number, "empty file: 'ZAXSAMPLE 1' expected");
    if (state != kTop) {
      return Fail(number, "end of file inside the block opened on line " + std::to_string(blockLine));
    }
    return true;
  }

  void EndBlock(std::size_t end) {
    if (_layout == nullptr) return;
    _layout->blocks.back().end = _lastEnd = end;
  }

  const std::string& _path;
  std::string& _error;
  Layout* _layout;
  std::size_t _lastEnd = 0;
};

std::string FormatSet(const std::string& setName, const ZAXSamplePropertySet& set) {
  std::string out = "propertyset " + Quote(setName) + "\n";
  for (const auto& [key, value] : set.Properties()) {
    if (value.kind == ZAXSamplePropertyValue::kShort) {
      out += "  short " + Quote(key) + " = " + std::to_string(value.number) + "\n";
    } else {
      out += "  string " + Quote(key) + " = " + Quote(value.text) + "\n";
    }
  }
  return out + "end\n";
}

std::string FormatObject(const ZAXSampleObject& object) {
  std::string out = "object " + Quote(object.GetName()) + " " + Quote(object.GetType()) + "\n";
  for (const auto& [key, value] : object.Properties()) {
    out += "  property " + Quote(key) + " = " + Quote(value) + "\n";
  }
  for (const auto& [role, target] : object.Links()) {
    out += "  link " + Quote(role) + " -> " + Quote(target) + "\n";
  }
  return out + "end\n";
}

void EndLine(std::string& out) {
  if (!out.empty() && out.back() != '\n') out += '\n';
}

// The text of `document` laid out as `original` (the text it was read from, parsed into `before` with
// `layout`): every block whose content did not change is copied byte for byte with the blank and
// comment lines before it; a changed block is written in canonical form; new sets follow the last set
// of the original, new objects its last block.
std::string RenderLike(const ZAXSampleDocument& document, const std::string& original,
                       const ZAXSampleDocument& before, const Layout& layout) {
  std::string out = original.substr(0, layout.headerEnd);
  int lastSet = -1;
  for (std::size_t i = 0; i < layout.blocks.size(); ++i) {
    if (layout.blocks[i].isSet) lastSet = static_cast<int>(i);
  }
  auto newSets = [&]() {
    for (const auto& [name, set] : document.GetStore()->Sets()) {
      if (before.GetStore()->Find(name) != nullptr) continue;
      EndLine(out);
      out += FormatSet(name, *set);
    }
  };
  if (lastSet < 0) newSets();
  const std::vector<ZAXSampleObject*>& objects = document.Objects();
  std::size_t next = 0;
  for (std::size_t i = 0; i < layout.blocks.size(); ++i) {
    const Layout::Block& block = layout.blocks[i];
    out.append(original, block.gap, block.start - block.gap);
    const std::string verbatim = original.substr(block.start, block.end - block.start);
    if (block.isSet) {
      const ZAXSamplePropertySet* now = document.GetStore()->Find(block.name);
      if (now != nullptr) {
        const std::string canonical = FormatSet(block.name, *now);
        out +=
            canonical == FormatSet(block.name, *before.GetStore()->Find(block.name)) ? verbatim : canonical;
      }
      if (static_cast<int>(i) == lastSet) newSets();
    } else if (next < objects.size()) {
      const std::string canonical = FormatObject(*objects[next]);
      out += canonical == FormatObject(*before.Objects()[next]) ? verbatim : canonical;
      ++next;
    }
  }
  const std::size_t tail = layout.blocks.empty() ? layout.headerEnd : layout.blocks.back().end;
  for (; next < objects.size(); ++next) {
    EndLine(out);
    out += FormatObject(*objects[next]);
  }
  out.append(original, tail, std::string::npos);
  return out;
}

bool ReadWhole(const std::string& path, std::string& text, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) error = path + ": read error";
  return !failed;
}

}  // namespace

ZAXSampleDocument* ZAXSampleParseDocument(const std::string& path, const std::string& text,
                                          std::string& error) {
  return Parser(path, error).Parse(text);
}

ZAXSampleDocument* ZAXSampleLoadDocument(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::string text;
  char buffer[8192];
  std::size_t got = 0;
  bool tooBig = false;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
    if (text.size() > kMaxFileBytes) {
      tooBig = true;
      break;
    }
  }
  const bool readError = std::ferror(file) != 0;
  std::fclose(file);
  if (readError) {
    error = path + ": read error (is it a folder?)";
    return nullptr;
  }
  if (tooBig) {
    error = path + ": larger than 16 MiB";
    return nullptr;
  }
  return ZAXSampleParseDocument(path, text, error);
}

std::string ZAXSampleFormatDocument(const ZAXSampleDocument& document) {
  std::string out = std::string(kMagic) + " 1\n";
  for (const auto& [setName, set] : document.GetStore()->Sets()) out += FormatSet(setName, *set);
  for (const ZAXSampleObject* object : document.Objects()) out += FormatObject(*object);
  return out;
}

std::string ZAXSampleRenderDocument(const ZAXSampleDocument& document, const std::string& originalText) {
  std::string error;
  Layout layout;
  ZAXSampleDocument* before = Parser(document.GetPath(), error, &layout).Parse(originalText);
  if (before == nullptr || before->Objects().size() > document.Objects().size()) {
    // Not a layout to follow (or objects were removed): the canonical form.
    if (before != nullptr) before->Release();
    return ZAXSampleFormatDocument(document);
  }
  std::string out = RenderLike(document, originalText, *before, layout);
  before->Release();
  return out;
}

unsigned long long ZAXSampleMaxFileBytes() { return kMaxFileBytes; }

bool ZAXSampleWriteDocument(const ZAXSampleDocument& document, const std::string& path,
                            const std::string& originalPath, std::string& error) {
  std::string original;
  std::string ignored;
  const std::string text = !originalPath.empty() && ReadWhole(originalPath, original, ignored)
                               ? ZAXSampleRenderDocument(document, original)
                               : ZAXSampleFormatDocument(document);
  if (text.size() > kMaxFileBytes) {
    error = path + ": the saved document would be " + std::to_string(text.size()) +
            " bytes, more than the loader's limit of " + std::to_string(kMaxFileBytes) + " bytes";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  int reason = written ? 0 : errno;
  if (std::fflush(file) != 0 && written) {
    written = false;
    reason = errno;
  }
  if (std::fclose(file) != 0 && written) {
    written = false;
    reason = errno;
  }
  if (!written) {
    error = path + ": " + std::strerror(reason != 0 ? reason : EIO);
    return false;
  }
  return true;
}

bool ZAXSampleSaveDocument(ZAXSampleDocument& document, const std::string& path, std::string& error) {
  std::string pattern = path + ".saving-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    error = path + ": cannot create a temporary file: " + std::strerror(errno);
    return false;
  }
  close(fd);
  const std::string temporary = name.data();
  if (!ZAXSampleWriteDocument(document, temporary, path, error)) {
    std::remove(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = path + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  document.SetDirty(0);
  return true;
}
