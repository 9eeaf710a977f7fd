// Smart handle holding one reference on a component.
#include "ZAXBaseUnknown_var.h"

ZAXBaseUnknown_var::ZAXBaseUnknown_var(ZAXBaseUnknown* component) noexcept { Hold(component); }

ZAXBaseUnknown_var::ZAXBaseUnknown_var(const ZAXBaseUnknown_var& other) noexcept { Hold(other._pointer); }

ZAXBaseUnknown_var& ZAXBaseUnknown_var::operator=(const ZAXBaseUnknown_var& other) noexcept {
  if (this != &other) __CastTo(other._pointer);
  return *this;
}

ZAXBaseUnknown_var& ZAXBaseUnknown_var::operator=(ZAXBaseUnknown* component) noexcept {
  __CastTo(component);
  return *this;
}

ZAXBaseUnknown_var::~ZAXBaseUnknown_var() { Hold(nullptr); }

// Adds a reference to the new component before dropping the old one, since releasing the old one
// may destroy it along with the last other reference to the new one. Holding the same pointer
// again, or null in an empty handle, changes no count.
void ZAXBaseUnknown_var::Hold(ZAXBaseUnknown* component) noexcept {
  if (component == _pointer) return;
  if (component != nullptr) component->AddRef();
  ZAXBaseUnknown* previous = _pointer;
  _pointer = component;
  if (previous != nullptr) previous->Release();
}

void ZAXBaseUnknown_var::CastTo(IUnknown* p, const IID& iid) {
  void* answer = nullptr;
  if (p == nullptr || FAILED(p->QueryInterface(iid, &answer))) answer = nullptr;
  // The query added a reference that the handle now owns.
  ZAXBaseUnknown* previous = _pointer;
  // No AddRef here, unlike in Hold: a second one would never be balanced. A failed query leaves
  // the handle empty.
  _pointer = static_cast<ZAXBaseUnknown*>(answer);
  if (previous != nullptr) previous->Release();
}

// Converts without a query, so `p` must really point to a ZAXBaseUnknown.
void ZAXBaseUnknown_var::__CastTo(IUnknown* p) { Hold(static_cast<ZAXBaseUnknown*>(p)); }
