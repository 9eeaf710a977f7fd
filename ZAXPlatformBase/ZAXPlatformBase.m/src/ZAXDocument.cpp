// Document component with a modified state.
#include "ZAXDocument.h"

#include <cstring>

// {5A415802-0000-0000-0000-000000000002}
const IID IID_ZAXDocument = {0x5A415802, 0x0000, 0x0000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};

ZAXDocument::~ZAXDocument() = default;

int ZAXDocument::IsDirty() const { return _dirty; }

void ZAXDocument::SetDirty(int dirty) { _dirty = dirty != 0 ? 1 : 0; }

HRESULT ZAXDocument::QueryInterface(const IID& iid, void** object) {
  if (object != nullptr && iid == IID_ZAXDocument) {
    AddRef();
    *object = this;
    return S_OK;
  }
  return ZAXBaseUnknown::QueryInterface(iid, object);
}

int ZAXDocument::IsAKindOf(const char* className) const {
  if (className != nullptr && std::strcmp(className, "ZAXDocument") == 0) return 1;
  return ZAXBaseUnknown::IsAKindOf(className);
}
