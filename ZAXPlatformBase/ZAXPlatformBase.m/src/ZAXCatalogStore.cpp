// Process-wide cache of catalogues and the search path that finds their files.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ZAXCatalogStore.h"
#include "ZAXMsgCatalog.h"
#include "ZAXPlatformTesting.h"

namespace zax_platform_internal {
namespace {

struct CatalogCache {
  std::mutex mutex;
  std::optional<std::string> searchPathOverride;  // set by SetSearchPath
  std::vector<std::string> registered;            // RegisterCatalogFolder, in order
  // Key: kind letter + name. A null value remembers a catalogue that was not found.
  std::unordered_map<std::string, std::shared_ptr<const ParsedCatalog>> entries;
  std::atomic<int> parseCount{0};
  std::atomic<int> generation{0};  // counts the times the entries were dropped
};

// Never destroyed, so that catalogue lookups from other libraries' static destructors stay valid; the
// catalogues it holds stay reachable and are not reported as leaks.
CatalogCache& Cache() {
  static CatalogCache* const cache = new CatalogCache;
  return *cache;
}

void AppendFolders(const char* list, std::vector<std::string>& folders) {
  if (list == nullptr) return;
  const std::string_view text(list);
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t colon = text.find(':', from);
    if (colon == std::string_view::npos) colon = text.size();
    if (colon > from) folders.emplace_back(text.substr(from, colon - from));
    from = colon + 1;
  }
}

// REQUIRES: the cache mutex is held.
std::vector<std::string> SearchFolders(const CatalogCache& cache) {
  std::vector<std::string> folders;
  if (cache.searchPathOverride.has_value()) {
    AppendFolders(cache.searchPathOverride->c_str(), folders);
    return folders;
  }
  AppendFolders(std::getenv("ZAX_MSGCATALOG_PATH"), folders);
  folders.insert(folders.end(), cache.registered.begin(), cache.registered.end());
  return folders;
}

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::path(std::string(path)), error);
}

// The first file of the catalogue on the search path, language subfolder first; "" when none. REQUIRES: the
// cache mutex is held.
std::string LocateFile(const CatalogCache& cache, CatalogKind kind, const std::string& name) {
  const std::string fileName = name + (kind == CatalogKind::kMessage ? ".msgcat" : ".rsccat");
  const char* language = std::getenv("ZAX_LANGUAGE");
  // A language that is not a plain name is ignored: it must not lead outside the search folders.
  const bool useLanguage = language != nullptr && IsPlainCatalogName(language);
  for (const std::string& folder : SearchFolders(cache)) {
    if (useLanguage) {
      std::string localised = folder;
      localised.append("/").append(language).append("/").append(fileName);
      if (IsRegularFile(localised)) return localised;
    }
    std::string english = folder;
    english.append("/").append(fileName);
    if (IsRegularFile(english)) return english;
  }
  return "";
}

// REQUIRES: the cache mutex is held.
std::shared_ptr<const ParsedCatalog> LoadFile(CatalogCache& cache, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  auto catalog = std::make_shared<ParsedCatalog>();
  catalog->path = path;
  ParseCatalogStream(file, path.c_str(), catalog.get());
  std::fclose(file);
  cache.parseCount.fetch_add(1, std::memory_order_relaxed);
  return catalog;
}

}  // namespace

// Allocation failure is fatal, as everywhere in the libraries: these operations are noexcept.
std::shared_ptr<const ParsedCatalog> FindCatalog(CatalogKind kind, const char* name) noexcept {
  if (name == nullptr || !IsPlainCatalogName(name)) return nullptr;
  CatalogCache& cache = Cache();
  const std::string cacheKey = std::string(kind == CatalogKind::kMessage ? "M" : "R") + name;
  // The lock is held through the parse, so that concurrent first uses parse the file once.
  const std::lock_guard<std::mutex> lock(cache.mutex);
  const auto found = cache.entries.find(cacheKey);
  if (found != cache.entries.end()) return found->second;
  const std::string path = LocateFile(cache, kind, name);
  std::shared_ptr<const ParsedCatalog> catalog = path.empty() ? nullptr : LoadFile(cache, path);
  cache.entries.emplace(cacheKey, catalog);
  return catalog;
}

const std::string* FindCatalogText(CatalogKind kind, const char* name, const char* key,
                                   std::shared_ptr<const ParsedCatalog>& holder) noexcept {
  holder = FindCatalog(kind, name);
  if (holder == nullptr || key == nullptr) return nullptr;
  const auto found = holder->texts.find(key);
  return found != holder->texts.end() ? &found->second : nullptr;
}

}  // namespace zax_platform_internal

using zax_platform_internal::Cache;
using zax_platform_internal::CatalogCache;

namespace {

// Forgets every parsed or missing catalogue and moves the generation on. REQUIRES: the cache mutex is held.
void DropEntries(CatalogCache& cache) {
  cache.entries.clear();
  cache.generation.fetch_add(1, std::memory_order_release);
}

}  // namespace

void ZAXMsgCatalog::SetSearchPath(const char* folders) noexcept {
  CatalogCache& cache = Cache();
  const std::lock_guard<std::mutex> lock(cache.mutex);
  if (folders != nullptr) {
    cache.searchPathOverride = folders;
  } else {
    cache.searchPathOverride.reset();
  }
  DropEntries(cache);
}

ZAXString ZAXMsgCatalog::GetSearchPath() noexcept {
  CatalogCache& cache = Cache();
  std::vector<std::string> folders;
  {
    const std::lock_guard<std::mutex> lock(cache.mutex);
    folders = zax_platform_internal::SearchFolders(cache);
  }
  std::string joined;
  for (const std::string& folder : folders) {
    if (!joined.empty()) joined += ':';
    joined += folder;
  }
  return ZAXString(joined.c_str());
}

void ZAXMsgCatalog::RegisterCatalogFolder(const char* folder) noexcept {
  if (folder == nullptr || *folder == '\0') return;
  CatalogCache& cache = Cache();
  const std::lock_guard<std::mutex> lock(cache.mutex);
  if (std::find(cache.registered.begin(), cache.registered.end(), folder) != cache.registered.end()) return;
  cache.registered.emplace_back(folder);
  DropEntries(cache);
}

void ZAXMsgCatalog::UnregisterCatalogFolder(const char* folder) noexcept {
  if (folder == nullptr) return;
  CatalogCache& cache = Cache();
  const std::lock_guard<std::mutex> lock(cache.mutex);
  std::erase(cache.registered, std::string(folder));
  DropEntries(cache);
}

void ZAXMsgCatalog::ResetCache() noexcept {
  CatalogCache& cache = Cache();
  const std::lock_guard<std::mutex> lock(cache.mutex);
  DropEntries(cache);
}

int ZAXMsgCatalog::GetCacheGeneration() noexcept {
  return Cache().generation.load(std::memory_order_acquire);
}

int ZAXPlatformTesting::CatalogParseCount() { return Cache().parseCount.load(std::memory_order_relaxed); }
