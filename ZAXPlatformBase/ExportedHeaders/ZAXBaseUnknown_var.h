// Smart handle holding one reference on a component.
//
// Assigning a component to a handle takes a reference (for a typed handle: the answer of a query for
// the handle's interface, which may be null); the handle releases it when it is reassigned or
// destroyed. Typed handles derive from this class and override __CastTo.
#pragma once

#include "ZAXBaseUnknown.h"
#include "ZAXPlatformExport.h"

class ZAX_PLATFORM_EXPORT ZAXBaseUnknown_var {
 public:
  ZAXBaseUnknown_var() = default;
  // Takes a reference on `component` (may be null).
  ZAXBaseUnknown_var(ZAXBaseUnknown* component);  // NOLINT(google-explicit-constructor)
  ZAXBaseUnknown_var(const ZAXBaseUnknown_var& other);
  ZAXBaseUnknown_var& operator=(const ZAXBaseUnknown_var& other);
  ZAXBaseUnknown_var& operator=(ZAXBaseUnknown* component);
  virtual ~ZAXBaseUnknown_var();

  ZAXBaseUnknown* operator->() const { return _pointer; }
  operator ZAXBaseUnknown*() const { return _pointer; }  // NOLINT(google-explicit-constructor)
  // 1 when the handle holds nothing.
  int IsNull() const { return _pointer == nullptr ? 1 : 0; }
  ZAXBaseUnknown* Get() const { return _pointer; }

 protected:
  // Replaces the held component by the answer of `p` to a query for `iid` (null when `p` is null or
  // refuses); the previous component is released.
  void CastTo(IUnknown* p, const IID& iid);
  // The narrowing cast used by assignment; the root handle takes `p` as it is, with a reference.
  virtual void __CastTo(IUnknown* p);  // NOLINT(bugprone-reserved-identifier)
  // Replaces the held component by `component` with a reference added.
  void Hold(ZAXBaseUnknown* component);

  ZAXBaseUnknown* _pointer = nullptr;
};
