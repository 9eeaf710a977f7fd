/// \file
/// Message catalogues: named sets of localised texts, each found by a key.
///
/// A catalogue "Name" is the UTF-8 file "Name.msgcat", looked for in order in:
///   1. each folder of the environment variable "ZAX_MSGCATALOG_PATH" (folders separated by ':');
///   2. the folders that libraries registered with RegisterCatalogFolder, in order of registration (each
///      client library registers its own installed data folder when it is loaded).
/// The platform itself knows no folder of its clients. SetSearchPath replaces these by folders of the
/// caller's choice. In each folder the language
/// subfolder named by "ZAX_LANGUAGE" (for example "fr") is tried first, then the folder itself, which holds
/// the English texts. The first file found is the catalogue; later folders are not merged in.
///
/// File format, one entry per line:
///     Key = "text";
/// Blanks around '=' are optional and so is the ';'. Lines starting (after blanks) with '#' or "//" are
/// comments; blank lines are ignored. Inside the quotes a backslash followed by n, t, a quote or a backslash
/// stands for a line feed, a tab, a quote and a backslash; "{1}" to "{9}" are placeholders for parameters. A
/// later entry with the same key replaces the earlier one. A malformed line (no key, no '=', no opening
/// quote, an unterminated quote, an unknown escape, a NUL byte, anything but a ';' after the closing quote)
/// or a line longer than 64 KiB is skipped with one warning on standard error, `"ZAXMsgCatalog:
/// <file>:<line>: malformed line skipped"` (or "... line too long, skipped"); the other lines are still read.
/// Bytes that are not valid UTF-8 are kept as they are.
///
/// Catalogue names are plain names: letters, digits, '.', '_' and '-', without "..". Any other name is
/// refused as if the catalogue were missing, so a name never selects a file outside the search folders.
///
/// Caching and threads: each catalogue is looked up and parsed once per process, on first use, and kept (a
/// missing catalogue is remembered as missing). The search path and "ZAX_LANGUAGE" are read at that first
/// use; ResetCache makes later uses look again. Every operation may be called from any thread: the cache is
/// guarded by a mutex and a parsed catalogue is immutable once published.
#pragma once

#include <memory>

#include "ZAXMsg.h"
#include "ZAXPlatformExport.h"
#include "ZAXString.h"
#include "ZAXUnicodeString.h"

namespace zax_platform_internal {
struct ParsedCatalog;
}  // namespace zax_platform_internal

/// A loaded message catalogue, and the process-wide cache and search path of all catalogues.
class ZAX_PLATFORM_EXPORT ZAXMsgCatalog {
 public:
  /// An object with no catalogue loaded.
  ZAXMsgCatalog() = default;
  /// Shares the loaded catalogue (immutable) with `other`.
  ZAXMsgCatalog(const ZAXMsgCatalog&) = default;
  /// Shares the catalogue loaded by `other`, dropping its own.
  ZAXMsgCatalog& operator=(const ZAXMsgCatalog&) = default;
  ~ZAXMsgCatalog() = default;

  /// Loads the message catalogue `name` (may be null). Answers 1 when it was found and read, 0 when it is
  /// missing or the name is refused; then nothing is loaded and every GetCatalogMsg answers an empty message.
  /// A loaded catalogue stays readable through this object even after ResetCache.
  int LoadMsgCatalog(const char* name) noexcept;
  /// The message of `key` in the loaded catalogue; an empty message when none is loaded or the key is absent.
  ZAXMsg GetCatalogMsg(const ZAXString& key) const noexcept;

  /// The message `key` of the message catalogue `catalog` with its parameters substituted (see
  /// ZAXMsg::BuildMessage), or `defaultText` when the catalogue or the key cannot be found. A key whose text
  /// is empty is found: the answer is "". When `errorKey` is not null it receives "" when the key was found
  /// and the key itself otherwise.
  static ZAXUnicodeString BuildMessage(const ZAXString& catalog, const ZAXString& key,
                                       const ZAXUnicodeString* params = nullptr, int count = 0,
                                       const ZAXUnicodeString& defaultText = ZAXUnicodeString(),
                                       ZAXString* errorKey = nullptr) noexcept;

  /// Replaces the whole search path by the ':'-separated `folders` (empty items are ignored, so "" means
  /// "search nowhere"); null restores the default path. Drops the cache, as ResetCache does.
  static void SetSearchPath(const char* folders) noexcept;
  /// The folders searched now, in order, joined by ':' (for diagnostics and tests). Reads the environment as
  /// a first use would.
  static ZAXString GetSearchPath() noexcept;

  /// Adds `folder` to the registered folders searched after "ZAX_MSGCATALOG_PATH" (a folder registered
  /// already, a null or an empty one changes nothing) and drops the cache, as ResetCache does. Libraries
  /// call it at load for their own catalogue folder.
  static void RegisterCatalogFolder(const char* folder) noexcept;
  /// Withdraws a folder given to RegisterCatalogFolder (libraries call it at unload); drops the cache.
  static void UnregisterCatalogFolder(const char* folder) noexcept;

  /// Forgets every parsed or missing catalogue, so that later uses look for the files again. Catalogues
  /// already loaded into ZAXMsgCatalog objects stay alive with those objects.
  static void ResetCache() noexcept;
  /// A number that changes each time the cache is dropped (ResetCache, SetSearchPath) and at no other
  /// time. While it is unchanged, every lookup answers as it did before (found texts and missing
  /// catalogues alike are kept), so a value built from catalogue texts stays valid: read it before
  /// building, and build again when it has changed.
  static int GetCacheGeneration() noexcept;

 private:
  std::shared_ptr<const zax_platform_internal::ParsedCatalog> _catalog;  // null when nothing is loaded
};
