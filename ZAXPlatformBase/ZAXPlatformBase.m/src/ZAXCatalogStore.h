// Internal to the platform layer: the parsed form of message and resource catalogues, their parser, and the
// process-wide cache that finds them on the search path. See ZAXMsgCatalog.h for the file format, the search
// path and the thread rules.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ZAXUnicodeString.h"

namespace zax_platform_internal {

// A parsed catalogue file: immutable once published by the cache.
struct ParsedCatalog {
  std::string path;                                    // the file it was read from
  std::unordered_map<std::string, std::string> texts;  // key -> text, escapes already decoded
};

enum class CatalogKind { kMessage, kResource };

// What one line of a catalogue file holds.
enum class LineKind { kEntry, kIgnored, kMalformed };

// The longest line, in bytes without its line end, that the parser reads; longer ones are skipped.
constexpr std::size_t kMaxCatalogLine = 64 * 1024;

// Parses one line (without its line end). On kEntry, `key` and `text` receive the key and the decoded text;
// on the other answers they are unspecified.
[[nodiscard]] LineKind ParseCatalogLine(std::string_view line, std::string& key, std::string& text);

// Reads every entry of the open file `file` into `catalog->texts`, `path` naming it in the warnings written
// on standard error for each skipped line. REQUIRES: file and catalog not null.
void ParseCatalogStream(std::FILE* file, const char* path, ParsedCatalog* catalog);

// `text` with "{1}".."{9}" replaced by the first `count` entries of `params` (none when params is null).
[[nodiscard]] std::string SubstituteParams(const std::string& text, const ZAXUnicodeString* params,
                                           int count);

// True when `name` is a plain catalogue name: non-empty, at most 255 bytes, letters, digits, '.', '_' and '-'
// only, and no "..".
[[nodiscard]] bool IsPlainCatalogName(std::string_view name);

// The catalogue `name` of `kind`, parsed on first use and cached; null when the name is refused or no file is
// found (the miss is cached too). Safe to call from any thread; never throws (an allocation failure is
// fatal).
[[nodiscard]] std::shared_ptr<const ParsedCatalog> FindCatalog(CatalogKind kind, const char* name) noexcept;

// The text of `key` in the catalogue `name` of `kind`, or null when the catalogue or the key is missing. The
// pointer stays valid while `holder` is alive. Never throws.
[[nodiscard]] const std::string* FindCatalogText(CatalogKind kind, const char* name, const char* key,
                                                 std::shared_ptr<const ParsedCatalog>& holder) noexcept;

}  // namespace zax_platform_internal
