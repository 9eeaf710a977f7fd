// Loader and saver of the sample document format.
#include "ZAXSampleDocumentIO.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kMaxFileBytes = 16u * 1024u * 1024u;
constexpr const char* kMagic = "ZAXSAMPLE";

// One line cut into words and quoted strings. The words view the line, except quoted words holding
// escapes, which view their unescaped text in `unescaped`. Kept from line to line so that its storage
// is reused.
struct Tokens {
  std::vector<std::string_view> words;
  std::deque<std::string> unescaped;  // a deque: its strings stay in place as it grows
  std::string error;                  // empty when the line was cut without a problem
};

bool IsBareChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-' || c == '+' || c == ':' || c == '/';
}

// The quoted word whose text starts at `i` (after the opening quote), unescaped into a new string
// of `tokens`; advances `i` past the closing quote. False with `tokens.error` set on a bad word.
bool UnescapeQuoted(std::string_view line, std::size_t& i, Tokens& tokens) {
  std::string& word = tokens.unescaped.emplace_back();
  while (i < line.size()) {
    const char d = line[i++];
    if (d == '"') {
      tokens.words.push_back(word);
      return true;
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
      return false;
    }
  }
  tokens.error = "unterminated quoted text";
  return false;
}

// Cuts `line` into `tokens` (emptied first).
void Tokenize(std::string_view line, Tokens& tokens) {
  tokens.words.clear();
  tokens.unescaped.clear();
  tokens.error.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '"') {
      ++i;
      const std::size_t stop = line.find_first_of("\"\\", i);
      if (stop != std::string_view::npos && line[stop] == '"') {  // no escape: the word is in the line
        tokens.words.push_back(line.substr(i, stop - i));
        i = stop + 1;
      } else if (!UnescapeQuoted(line, i, tokens)) {
        return;
      }
    } else if (c == '=' || (c == '-' && i + 1 < line.size() && line[i + 1] == '>')) {
      tokens.words.push_back(line.substr(i, c == '=' ? 1 : 2));
      i += c == '=' ? 1 : 2;
    } else if (IsBareChar(c)) {
      const std::size_t from = i;
      while (i < line.size() && IsBareChar(line[i]) &&
             !(line[i] == '-' && i + 1 < line.size() && line[i + 1] == '>')) {
        ++i;
      }
      tokens.words.push_back(line.substr(from, i - from));
    } else {
      tokens.error = std::string("unexpected character '") + c + "'";
      return;
    }
  }
}

// Parses a 16-bit integer written in decimal; false when `text` is none.
bool ParseShort(std::string_view text, short& value) {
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

// Appends `text` to `out` as a word of the format: bare when it can be, else quoted with escapes.
void AppendQuoted(std::string& out, std::string_view text) {
  bool bare = !text.empty() && text != "end";
  for (char c : text) bare = bare && IsBareChar(c);
  if (bare && text.find("->") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

// Where the blocks of a file are, as byte offsets into its text: what a layout-keeping save copies.
// The loader keeps one with each document it reads (with the text); a parse for a layout alone reads
// the property sets but makes no objects: the save then compares each object with the text of its
// block (SameAsBlock).
struct ZAXSampleLoadedLayout {
  // One block; small, as a large file has one per object (16 bytes: the loader writes and the save
  // reads one per object, from memory for a large file). The blank and comment lines before a block
  // start where the block before it ends (the first block's: at headerEnd).
  struct Block {
    std::size_t start = 0;  // start of the block's first line
    std::size_t end = 0;    // just after the block's 'end' line
  };
  // Where the blank and comment lines before block `i` start.
  std::size_t GapOf(std::size_t i) const { return i == 0 ? headerEnd : blocks[i - 1].end; }
  std::size_t headerEnd = 0;  // just after the 'ZAXSAMPLE 1' line
  std::vector<Block> blocks;
  std::vector<std::string> setNames;
  std::vector<std::size_t> setBlocks;   // the block of each set, by setNames position (ascending)
  std::vector<std::string> setsBefore;  // the canonical form of each set as read, by setNames position
  std::size_t objects = 0;              // the number of object blocks
  std::string text;                     // the text read (kept by the loader only)
};

namespace {

using Layout = ZAXSampleLoadedLayout;

void ReleaseLayout(ZAXSampleLoadedLayout* layout) { delete layout; }

void AppendSet(std::string& out, const std::string& setName, const ZAXSamplePropertySet& set);

// Reads a text into a document with its objects and keeps its layout in the document; or, for a
// layout alone (given `layout`), reads the property sets and the blocks' places into `layout`.
class Parser {
 public:
  Parser(const std::string& path, std::string& error, Layout* layout = nullptr)
      : _path(path), _error(error), _layout(layout), _makeObjects(layout == nullptr) {}

  // With `owned` (the caller's text, given up), the kept layout takes the text over instead of a copy.
  ZAXSampleDocument* Parse(const std::string& text, std::string* owned = nullptr) {
    ZAXSampleDocument* document = new ZAXSampleDocument(_path);
    // An object with its lists takes about three times the bytes of its block in the text.
    if (_makeObjects) document->ReserveObjectMemory(3 * text.size());
    std::unique_ptr<Layout> kept;
    if (_makeObjects) {
      kept = std::make_unique<Layout>();
      _layout = kept.get();
    }
    if (!ParseInto(*document, text)) {
      document->Release();
      return nullptr;
    }
    for (const std::string& name : _layout->setNames) {
      _layout->setsBefore.emplace_back();
      AppendSet(_layout->setsBefore.back(), name, *document->GetStore()->Find(name));
    }
    if (kept != nullptr && owned != nullptr) {
      kept->text = std::move(*owned);
    } else if (kept != nullptr) {
      kept->text = text;
    }
    document->MarkLoaded(kept.release(), ReleaseLayout);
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
      const std::string_view line = std::string_view(text).substr(start, end - start);
      const std::size_t lineStart = start;
      ++number;
      start = end + 1;
      const std::size_t lineEnd = std::min(start, text.size());
      const std::size_t first = line.find_first_not_of(" \t\r");
      if (first == std::string_view::npos || line[first] == '#') {
        if (end == text.size()) break;
        continue;
      }
      Tokenize(line, _tokens);
      if (!_tokens.error.empty()) return Fail(number, _tokens.error);
      const std::vector<std::string_view>& w = _tokens.words;
      switch (state) {
        case kHeader:
          if (w.size() != 2 || w[0] != kMagic)
            return Fail(number, "'ZAXSAMPLE 1' expected as the first line");
          if (w[1] != "1") return Fail(number, "unsupported format version '" + std::string(w[1]) + "'");
          _layout->headerEnd = lineEnd;
          state = kTop;
          break;
        case kTop:
          if (w[0] == "propertyset") {
            if (w.size() != 2) return Fail(number, "'propertyset NAME' expected");
            const std::string name(w[1]);
            if (document.GetStore()->Find(name) != nullptr) {
              return Fail(number, "property set '" + name + "' given twice");
            }
            set = document.GetStore()->FindOrCreate(name);
            state = kSet;
          } else if (w[0] == "object") {
            if (w.size() != 3) return Fail(number, "'object NAME TYPE' expected");
            if (_makeObjects) {
              object = document.AddObject(std::string(w[1]), std::string(w[2]));
              object->SetLine(number);
            } else {
              _keys.clear();
            }
            ++_layout->objects;
            state = kObject;
          } else {
            return Fail(number, "'propertyset' or 'object' expected, found '" + std::string(w[0]) + "'");
          }
          blockLine = number;
          {
            Layout::Block block;
            if (w[0] == "propertyset") {
              _layout->setBlocks.push_back(_layout->blocks.size());
              _layout->setNames.emplace_back(w[1]);
            }
            block.start = lineStart;
            _layout->blocks.push_back(block);
          }
          break;
        case kSet:
          if (w.size() == 1 && w[0] == "end") {
            EndBlock(lineEnd);
            state = kTop;
          } else if (w.size() == 4 && w[2] == "=" && (w[0] == "short" || w[0] == "string")) {
            const std::string name(w[1]);
            if (set->Find(name) != nullptr) return Fail(number, "property '" + name + "' given twice");
            ZAXSamplePropertyValue value;
            if (w[0] == "short") {
              value.kind = ZAXSamplePropertyValue::kShort;
              if (!ParseShort(w[3], value.number)) {
                return Fail(number, "'" + std::string(w[3]) + "' is not a 16-bit integer");
              }
            } else {
              value.kind = ZAXSamplePropertyValue::kText;
              value.text = w[3];
            }
            set->Set(name, value);
          } else if (w[0] == "propertyset" || w[0] == "object") {
            return Fail(number, "'end' expected before '" + std::string(w[0]) + "' (block opened on line " +
                                    std::to_string(blockLine) + ")");
          } else {
            return Fail(number, "'short NAME = NUMBER', 'string NAME = TEXT' or 'end' expected");
          }
          break;
        case kObject:
          if (w.size() == 1 && w[0] == "end") {
            EndBlock(lineEnd);
            if (object != nullptr) document.MarkObjectLoaded(*object);
            state = kTop;
          } else if (w.size() == 4 && w[0] == "property" && w[2] == "=") {
            if (!AddProperty(object, w[1], w[3])) {
              return Fail(number, "property '" + std::string(w[1]) + "' given twice");
            }
          } else if (w.size() == 4 && w[0] == "link" && w[2] == "->") {
            if (object != nullptr) object->AddLink(std::string(w[1]), std::string(w[3]));
          } else if (w[0] == "propertyset" || w[0] == "object") {
            return Fail(number, "'end' expected before '" + std::string(w[0]) + "' (block opened on line " +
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

  // Gives `object` (null in a parse for a layout) the property; false when it has `key` already.
  bool AddProperty(ZAXSampleObject* object, std::string_view key, std::string_view value) {
    if (object == nullptr) {
      if (std::find(_keys.begin(), _keys.end(), key) != _keys.end()) return false;
      _keys.push_back(key);
      return true;
    }
    const std::string name(key);
    if (object->FindProperty(name) != nullptr) return false;
    object->SetProperty(name, std::string(value));
    return true;
  }

  void EndBlock(std::size_t end) { _layout->blocks.back().end = end; }

  const std::string& _path;
  std::string& _error;
  Layout* _layout;    // what the parse records the blocks in (the document's own, made by Parse)
  bool _makeObjects;  // false in a parse for a layout alone
  Tokens _tokens;
  std::vector<std::string_view> _keys;  // of the object block being read, in a parse for a layout
};

// Appends the canonical form of a set or an object to `out`.
void AppendSet(std::string& out, const std::string& setName, const ZAXSamplePropertySet& set) {
  out += "propertyset ";
  AppendQuoted(out, setName);
  out += '\n';
  for (const auto& [key, value] : set.Properties()) {
    if (value.kind == ZAXSamplePropertyValue::kShort) {
      out += "  short ";
      AppendQuoted(out, key);
      out += " = ";
      out += std::to_string(value.number);
    } else {
      out += "  string ";
      AppendQuoted(out, key);
      out += " = ";
      AppendQuoted(out, value.text);
    }
    out += '\n';
  }
  out += "end\n";
}

void AppendObject(std::string& out, const ZAXSampleObject& object) {
  out += "object ";
  AppendQuoted(out, object.GetName());
  out += ' ';
  AppendQuoted(out, object.GetType());
  out += '\n';
  for (const auto& [key, value] : object.Properties()) {
    out += "  property ";
    AppendQuoted(out, key);
    out += " = ";
    AppendQuoted(out, value);
    out += '\n';
  }
  for (const auto& [role, target] : object.Links()) {
    out += "  link ";
    AppendQuoted(out, role);
    out += " -> ";
    AppendQuoted(out, target);
    out += '\n';
  }
  out += "end\n";
}

// Whether `object` has the content of `block`, the text of an object block that parsed without error:
// the name, the type, and the properties and links in order, as the loader would have read them.
// (The canonical form is a one-to-one encoding of these, so this is whether the two forms agree.)
bool SameAsBlock(const ZAXSampleObject& object, std::string_view block, Tokens& tokens) {
  const auto& properties = object.Properties();
  const auto& links = object.Links();
  std::size_t property = 0;
  std::size_t link = 0;
  bool header = true;
  for (std::size_t start = 0; start < block.size();) {
    std::size_t end = block.find('\n', start);
    if (end == std::string_view::npos) end = block.size();
    const std::string_view line = block.substr(start, end - start);
    start = end + 1;
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == '#') continue;
    Tokenize(line, tokens);
    const std::vector<std::string_view>& w = tokens.words;
    if (header) {
      if (w[1] != object.GetName() || w[2] != object.GetType()) return false;
      header = false;
    } else if (w[0] == "property") {
      if (property == properties.size() || properties[property].first != w[1] ||
          properties[property].second != w[3])
        return false;
      ++property;
    } else if (w[0] == "link") {
      if (link == links.size() || links[link].first != w[1] || links[link].second != w[3]) return false;
      ++link;
    } else {
      break;  // the 'end' line
    }
  }
  return property == properties.size() && link == links.size();
}

void EndLine(std::string& out) {
  if (!out.empty() && out.back() != '\n') out += '\n';
}

// Compares a text with the one a document was loaded from as a save's layout copies it, a chunk
// ahead of the copy: the text is then read from memory once, for both (a whole comparison first
// read a large document's two texts once more, from memory, before the copy).
class AheadComparison {
 public:
  // Compares `text` with `loaded` (null: nothing to compare, every call answers true).
  AheadComparison(const std::string& text, const std::string* loaded) : _text(text), _loaded(loaded) {}
  // Whether the texts agree up to `offset` (and a chunk beyond it) and in size.
  bool UpTo(std::size_t offset) {
    if (_loaded == nullptr || offset <= _compared) return _same;
    if (_loaded->size() != _text.size()) return _same = false;
    constexpr std::size_t kChunk = 8192;
    const std::size_t to = std::min(_text.size(), std::max(offset, _compared + kChunk));
    _same = _same && std::memcmp(_text.data() + _compared, _loaded->data() + _compared, to - _compared) == 0;
    _compared = to;
    return _same;
  }

 private:
  const std::string& _text;
  const std::string* _loaded;
  std::size_t _compared = 0;  // the texts agree before this offset when _same
  bool _same = true;
};

// The text of `document` laid out as `original` (the text it was read from, parsed into `layout`)
// into `out`: every block whose content did not change is copied byte for byte with the blank and
// comment lines before it; a changed block is written in canonical form; new sets follow the last set
// of the original, new objects its last block. With `loadedText` (the text the document was loaded
// from, whose layout `layout` is), an object no setter changed since is copied without reading its
// block again; false when `original` is not that text (then `out` is to be dropped).
bool RenderLike(const ZAXSampleDocument& document, const std::string& original, const Layout& layout,
                const std::string* loadedText, std::string& out) {
  const bool loadedFrom = loadedText != nullptr;
  AheadComparison same(original, loadedText);
  if (!same.UpTo(layout.headerEnd)) return false;
  out.clear();
  out.reserve(original.size() + original.size() / 8);
  Tokens tokens;
  out.append(original, 0, layout.headerEnd);
  const int lastSet = layout.setBlocks.empty() ? -1 : static_cast<int>(layout.setBlocks.back());
  auto newSets = [&]() {
    for (const auto& [name, set] : document.GetStore()->Sets()) {
      if (std::find(layout.setNames.begin(), layout.setNames.end(), name) != layout.setNames.end()) continue;
      EndLine(out);
      AppendSet(out, name, *set);
    }
  };
  if (lastSet < 0) newSets();
  const std::vector<ZAXSampleObject*>& objects = document.Objects();
  // What the layout reads of an object: the lists of a changed one (SameAsBlock, AppendObject).
  constexpr unsigned kRead = ZAXSampleObject::kPrefetchProperties | ZAXSampleObject::kPrefetchLinks;
  std::size_t next = 0;
  std::size_t set = 0;  // the next set's position in setNames
  for (std::size_t i = 0; i < layout.blocks.size(); ++i) {
    const Layout::Block& block = layout.blocks[i];
    if (!same.UpTo(block.end)) return false;
    const std::size_t gap = layout.GapOf(i);
    out.append(original, gap, block.start - gap);
    if (set < layout.setBlocks.size() && layout.setBlocks[set] == i) {
      const std::string& name = layout.setNames[set];
      const ZAXSamplePropertySet* now = document.GetStore()->Find(name);
      if (now != nullptr) {
        std::string canonical;
        AppendSet(canonical, name, *now);
        if (canonical == layout.setsBefore[set]) {
          out.append(original, block.start, block.end - block.start);
        } else {
          out += canonical;
        }
      }
      if (static_cast<int>(i) == lastSet) newSets();
      ++set;
    } else if (next < objects.size()) {
      document.PrefetchAhead(next, kRead, loadedFrom);
      const std::string_view text = std::string_view(original).substr(block.start, block.end - block.start);
      if ((loadedFrom && !objects[next]->ChangedSinceLoad()) || SameAsBlock(*objects[next], text, tokens)) {
        out.append(original, block.start, block.end - block.start);
      } else {
        AppendObject(out, *objects[next]);
      }
      ++next;
    }
  }
  const std::size_t tail = layout.blocks.empty() ? layout.headerEnd : layout.blocks.back().end;
  if (!same.UpTo(original.size())) return false;
  for (; next < objects.size(); ++next) {
    EndLine(out);
    AppendObject(out, *objects[next]);
  }
  out.append(original, tail, std::string::npos);
  return true;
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
  return Parser(path, error).Parse(text, &text);  // the file's text is kept without a copy
}

std::string ZAXSampleFormatDocument(const ZAXSampleDocument& document) {
  std::string out = std::string(kMagic) + " 1\n";
  for (const auto& [setName, set] : document.GetStore()->Sets()) AppendSet(out, setName, *set);
  for (const ZAXSampleObject* object : document.Objects()) AppendObject(out, *object);
  return out;
}

std::string ZAXSampleRenderDocument(const ZAXSampleDocument& document, const std::string& originalText) {
  // The text the document was loaded from: its kept layout serves, no parse needed.
  // (Whether `originalText` is that text is found as the layout copies it.)
  const ZAXSampleLoadedLayout* loaded = document.GetLoadedLayout();
  std::string out;
  if (loaded != nullptr && loaded->objects <= document.Objects().size() &&
      loaded->text.size() == originalText.size() &&
      RenderLike(document, originalText, *loaded, &loaded->text, out)) {
    return out;
  }
  std::string error;
  Layout layout;
  ZAXSampleDocument* before = Parser(document.GetPath(), error, &layout).Parse(originalText);
  if (before == nullptr || layout.objects > document.Objects().size()) {
    // Not a layout to follow (or objects were removed): the canonical form.
    if (before != nullptr) before->Release();
    return ZAXSampleFormatDocument(document);
  }
  (void)RenderLike(document, originalText, layout, nullptr, out);  // nothing to compare: true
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
