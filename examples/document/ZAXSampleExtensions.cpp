// Registered interface extensions of the sample components.
#include "ZAXSampleExtensions.h"

#include <cstring>
#include <vector>

namespace {

// One registration, keyed by `iid` together with the text of `className`; registering keeps at
// most one entry per pair.
struct Extension {
  IID iid;
  const char* className;
  ZAXSampleExtensionFactory factory;
};

// Built on the first call, so a registration made during another file's static initialization
// already finds a constructed table.
std::vector<Extension>& Table() {
  static std::vector<Extension> table;
  return table;
}

}  // namespace

void ZAXSampleRegisterExtension(const IID& iid, const char* className, ZAXSampleExtensionFactory factory) {
  if (className == nullptr) return;
  std::vector<Extension>& table = Table();
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (it->iid == iid && std::strcmp(it->className, className) == 0) {
      if (factory == nullptr) {
        // Erasing invalidates `it`, so the loop must not go on; the return below ends it.
        table.erase(it);
      } else {
        it->factory = factory;
      }
      return;
    }
  }
  if (factory != nullptr) table.push_back(Extension{iid, className, factory});
}

HRESULT ZAXSampleQueryExtension(ZAXBaseUnknown* host, const char* className, const IID& iid, void** object) {
  if (object == nullptr) return E_NOINTERFACE;
  *object = nullptr;
  if (host == nullptr || className == nullptr) return E_NOINTERFACE;
  for (const Extension& extension : Table()) {
    // Names are compared by content, as equal literals in different modules may have different
    // addresses.
    if (extension.iid == iid && std::strcmp(extension.className, className) == 0) {
      ZAXBaseUnknown* made = extension.factory(host);
      // No later entry can match the same pair, so the search ends here.
      if (made == nullptr) return E_NOINTERFACE;
      *object = made;
      return S_OK;
    }
  }
  return E_NOINTERFACE;
}
