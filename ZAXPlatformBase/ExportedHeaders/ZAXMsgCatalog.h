// Message catalogues: named sets of localised texts, each found by a key.
//
// A catalogue "Name" is the UTF-8 file "Name.msgcat", looked for in order in:
//   1. each folder of the environment variable "ZAX_MSGCATALOG_PATH" (folders separated by ':');
//   2. the data folder installed beside the library ("<prefix>/share/ZAXClnBase/msgcatalog");
//   3. the build tree's data folder.
// In each folder the language subfolder named by "ZAX_LANGUAGE" (for example "fr") is tried first,
// then the folder itself, which holds the English texts. The file format is described in the README:
// "Key = \"text\";" lines, '#' or "//" comments, escapes \n \t \" \\ and placeholders {1}..{9}.
// A malformed line is skipped with a warning on standard error. Each file is parsed once per process
// and cached; the cache is safe under concurrent first use.
#pragma once

#include "ZAXMsg.h"
#include "ZAXPlatformExport.h"
#include "ZAXString.h"
#include "ZAXUnicodeString.h"

class ZAX_PLATFORM_EXPORT ZAXMsgCatalog {
 public:
  ZAXMsgCatalog() = default;

  // Loads the catalogue `name`. Answers 1 when it was found and read, 0 otherwise (then every
  // GetCatalogMsg answers an empty message).
  int LoadMsgCatalog(const char* name);
  // The message of `key` in the loaded catalogue; an empty message when none is loaded or the key is
  // absent.
  ZAXMsg GetCatalogMsg(const ZAXString& key) const;

  // The message `key` of the catalogue `catalog` with its parameters substituted, or `defaultText`
  // when the catalogue or the key cannot be found. When `errorKey` is not null it receives "" on
  // success and the key on failure.
  static ZAXUnicodeString BuildMessage(const ZAXString& catalog, const ZAXString& key,
                                       const ZAXUnicodeString* params = nullptr, int count = 0,
                                       const ZAXUnicodeString& defaultText = ZAXUnicodeString(),
                                       ZAXString* errorKey = nullptr);

  // For tests: forget every parsed catalogue, so that files are read again.
  static void ResetCache();

 private:
  const void* _catalog = nullptr;  // the cached parsed file, owned by the cache
};
