/// \file
/// Resource catalogues: named sets of settings (colours, sizes) found by key.
///
/// A resource catalogue "Name" is the file "Name.rsccat", in the same format, found on the same search path
/// and kept in the same cache as the message catalogues (see ZAXMsgCatalog.h); a message catalogue and a
/// resource catalogue of the same name are two different files.
#pragma once

#include "ZAXPlatformExport.h"
#include "ZAXString.h"
#include "ZAXUnicodeString.h"

/// Access to the resource catalogues (static operations only).
class ZAX_PLATFORM_EXPORT ZAXRscCatalog {
 public:
  /// The resource `key` of `catalog` with its parameters substituted (as ZAXMsg::BuildMessage does), or
  /// `defaultText` when the catalogue or the key cannot be found. A key whose text is empty answers "".
  static ZAXUnicodeString BuildResource(const ZAXString& catalog, const ZAXString& key,
                                        const ZAXUnicodeString* params = nullptr, int count = 0,
                                        const ZAXUnicodeString& defaultText = ZAXUnicodeString()) noexcept;
};
