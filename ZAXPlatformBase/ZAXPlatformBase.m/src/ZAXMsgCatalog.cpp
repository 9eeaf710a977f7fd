// Message and resource catalogues: the public face of the catalogue cache.
#include "ZAXMsgCatalog.h"

#include <string>

#include "ZAXCatalogStore.h"
#include "ZAXRscCatalog.h"

using zax_platform_internal::CatalogKind;
using zax_platform_internal::FindCatalog;
using zax_platform_internal::FindCatalogText;
using zax_platform_internal::ParsedCatalog;
using zax_platform_internal::SubstituteParams;

namespace {

// The text of `key` in `catalog` with its parameters, or `defaultText`; reports the outcome in `errorKey`
// when it is not null.
ZAXUnicodeString BuildFromCatalog(CatalogKind kind, const ZAXString& catalog, const ZAXString& key,
                                  const ZAXUnicodeString* params, int count,
                                  const ZAXUnicodeString& defaultText, ZAXString* errorKey) {
  // Declared at function level so that it lasts until SubstituteParams has read `*text`, which
  // belongs to the catalogue it holds.
  std::shared_ptr<const ParsedCatalog> holder;
  const std::string* text = FindCatalogText(kind, catalog.ConvertToChar(), key.ConvertToChar(), holder);
  // Success clears `errorKey`, so a key left by an earlier call does not look like a new failure;
  // a failed lookup stores the key there.
  if (errorKey != nullptr) *errorKey = text != nullptr ? ZAXString() : key;
  // The default text is returned as it stands, with no parameters substituted.
  if (text == nullptr) return defaultText;
  return ZAXUnicodeString(SubstituteParams(*text, params, count));
}

}  // namespace

// The result replaces the former catalogue even when nothing is found: after a failed load
// GetCatalogMsg returns empty messages, not those of the catalogue loaded before.
int ZAXMsgCatalog::LoadMsgCatalog(const char* name) noexcept {
  _catalog = FindCatalog(CatalogKind::kMessage, name);
  return _catalog != nullptr ? 1 : 0;
}

// The message carries the raw catalogue text; parameters are filled in later by
// ZAXMsg::BuildMessage. With no catalogue loaded or an unknown key, the result is a default
// ZAXMsg.
ZAXMsg ZAXMsgCatalog::GetCatalogMsg(const ZAXString& key) const noexcept {
  if (_catalog == nullptr) return ZAXMsg();
  const auto found = _catalog->texts.find(key.ConvertToChar());
  if (found == _catalog->texts.end()) return ZAXMsg();
  return ZAXMsg(ZAXUnicodeString(found->second));
}

// Works on the catalogue named in the call and does not touch the one LoadMsgCatalog keeps in
// `_catalog`.
ZAXUnicodeString ZAXMsgCatalog::BuildMessage(const ZAXString& catalog, const ZAXString& key,
                                             const ZAXUnicodeString* params, int count,
                                             const ZAXUnicodeString& defaultText,
                                             ZAXString* errorKey) noexcept {
  return BuildFromCatalog(CatalogKind::kMessage, catalog, key, params, count, defaultText, errorKey);
}

ZAXUnicodeString ZAXMsg::BuildMessage(const ZAXUnicodeString* params, int count) const noexcept {
  return ZAXUnicodeString(SubstituteParams(_text.Utf8(), params, count));
}

// Passes no `errorKey`, so a caller sees a failed lookup just by getting `defaultText` back.
ZAXUnicodeString ZAXRscCatalog::BuildResource(const ZAXString& catalog, const ZAXString& key,
                                              const ZAXUnicodeString* params, int count,
                                              const ZAXUnicodeString& defaultText) noexcept {
  return BuildFromCatalog(CatalogKind::kResource, catalog, key, params, count, defaultText, nullptr);
}
