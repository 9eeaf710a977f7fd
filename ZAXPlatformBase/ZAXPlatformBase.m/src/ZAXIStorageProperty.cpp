// Storage-property interface of documents and its handle.
#include "ZAXIStorageProperty.h"

#include <cstring>

// {5A415811-0000-0000-0000-000000000011}
const IID IID_ZAXIStorageProperty = {
    0x5A415811, 0x0000, 0x0000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11}};

ZAXIStorageProperty::~ZAXIStorageProperty() = default;

// As in ZAXIPropertySet, `*object` receives the ZAXBaseUnknown pointer, and a cast from `void*`
// straight to the interface type would be wrong if the two addresses differ.
HRESULT ZAXIStorageProperty::QueryInterface(const IID& iid, void** object) {
  if (object != nullptr && iid == IID_ZAXIStorageProperty) {
    // Counted before the pointer is handed out; the caller releases it.
    AddRef();
    *object = static_cast<ZAXBaseUnknown*>(this);
    return S_OK;
  }
  return ZAXBaseUnknown::QueryInterface(iid, object);
}

// The comparison is case-sensitive, and a null name skips strcmp, which must not receive one.
int ZAXIStorageProperty::IsAKindOf(const char* className) const {
  if (className != nullptr && std::strcmp(className, "ZAXIStorageProperty") == 0) return 1;
  return ZAXBaseUnknown::IsAKindOf(className);
}

// The component is queried by interface identifier, not by its C++ type, so a plain ZAXBaseUnknown
// pointer will do.
ZAXIStorageProperty_var::ZAXIStorageProperty_var(ZAXBaseUnknown* component) {
  CastTo(component, IID_ZAXIStorageProperty);
}

ZAXIStorageProperty_var& ZAXIStorageProperty_var::operator=(ZAXBaseUnknown* component) {
  CastTo(component, IID_ZAXIStorageProperty);
  return *this;
}

ZAXIStorageProperty_var::~ZAXIStorageProperty_var() = default;

void ZAXIStorageProperty_var::__CastTo(IUnknown* p) { CastTo(p, IID_ZAXIStorageProperty); }
