// Property-set interface of documents and its handle.
#include "ZAXIPropertySet.h"

#include <cstring>

// {5A415810-0000-0000-0000-000000000010}
const IID IID_ZAXIPropertySet = {
    0x5A415810, 0x0000, 0x0000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10}};

ZAXIPropertySet::~ZAXIPropertySet() = default;

// The result is stored as a ZAXBaseUnknown pointer, so a caller must cast the `void*` back to that
// type before going down to the interface.
HRESULT ZAXIPropertySet::QueryInterface(const IID& iid, void** object) {
  if (object != nullptr && iid == IID_ZAXIPropertySet) {
    // The reference goes to the caller along with the pointer.
    AddRef();
    *object = static_cast<ZAXBaseUnknown*>(this);
    return S_OK;
  }
  return ZAXBaseUnknown::QueryInterface(iid, object);
}

// Matches the exact name first; a null or different name is left to the base class.
int ZAXIPropertySet::IsAKindOf(const char* className) const {
  if (className != nullptr && std::strcmp(className, "ZAXIPropertySet") == 0) return 1;
  return ZAXBaseUnknown::IsAKindOf(className);
}

ZAXIPropertySet_var::ZAXIPropertySet_var(ZAXBaseUnknown* component) {
  CastTo(component, IID_ZAXIPropertySet);
}

// Assignment takes the same CastTo path as construction and __CastTo.
ZAXIPropertySet_var& ZAXIPropertySet_var::operator=(ZAXBaseUnknown* component) {
  CastTo(component, IID_ZAXIPropertySet);
  return *this;
}

ZAXIPropertySet_var::~ZAXIPropertySet_var() = default;

void ZAXIPropertySet_var::__CastTo(IUnknown* p) { CastTo(p, IID_ZAXIPropertySet); }
