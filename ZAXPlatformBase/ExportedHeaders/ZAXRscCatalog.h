// Resource catalogues: named sets of settings (colours, sizes) found by key.
//
// A resource catalogue "Name" is the file "Name.rsccat", in the same format and found on the same
// search path as the message catalogues (see ZAXMsgCatalog.h).
#pragma once

#include "ZAXPlatformExport.h"
#include "ZAXString.h"
#include "ZAXUnicodeString.h"

class ZAX_PLATFORM_EXPORT ZAXRscCatalog {
 public:
  // The resource `key` of `catalog` with its parameters substituted, or `defaultText` when the
  // catalogue or the key cannot be found.
  static ZAXUnicodeString BuildResource(const ZAXString& catalog, const ZAXString& key,
                                        const ZAXUnicodeString* params = nullptr, int count = 0,
                                        const ZAXUnicodeString& defaultText = ZAXUnicodeString());
};
