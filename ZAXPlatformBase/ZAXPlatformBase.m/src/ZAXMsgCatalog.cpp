// PLACEHOLDER: replaced by the real catalogue reader.
#include "ZAXMsgCatalog.h"
#include "ZAXRscCatalog.h"
int ZAXMsgCatalog::LoadMsgCatalog(const char*) { return 0; }
ZAXMsg ZAXMsgCatalog::GetCatalogMsg(const ZAXString&) const { return ZAXMsg(); }
ZAXUnicodeString ZAXMsgCatalog::BuildMessage(const ZAXString&, const ZAXString&, const ZAXUnicodeString*, int,
                                             const ZAXUnicodeString& d, ZAXString*) {
  return d;
}
void ZAXMsgCatalog::ResetCache() {}
ZAXUnicodeString ZAXMsg::BuildMessage(const ZAXUnicodeString*, int) const { return _text; }
ZAXUnicodeString ZAXRscCatalog::BuildResource(const ZAXString&, const ZAXString&, const ZAXUnicodeString*,
                                              int, const ZAXUnicodeString& d) {
  return d;
}
