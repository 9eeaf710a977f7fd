/// \file
/// Smart handle holding one reference on a component.
///
/// Assigning a component to a handle takes a reference (for a typed handle: the answer of a query for
/// the handle's interface, which may be null); the handle releases it when it is reassigned or
/// destroyed. Typed handles derive from this class and override __CastTo.
#pragma once

#include "ZAXBaseUnknown.h"
#include "ZAXPlatformExport.h"

/// Handle holding one reference on a component (or nothing), released when the handle lets it go.
class ZAX_PLATFORM_EXPORT ZAXBaseUnknown_var {
 public:
  /// An empty handle.
  ZAXBaseUnknown_var() = default;
  /// Takes a reference on `component` (may be null).
  ZAXBaseUnknown_var(ZAXBaseUnknown* component) noexcept;  // NOLINT(google-explicit-constructor)
  /// Holds what `other` holds, with a reference of its own.
  ZAXBaseUnknown_var(const ZAXBaseUnknown_var& other) noexcept;
  /// Releases what it held, then holds what `other` holds with a reference of its own.
  ZAXBaseUnknown_var& operator=(const ZAXBaseUnknown_var& other) noexcept;
  /// Releases what it held, then holds `component` (may be null) with a reference added.
  ZAXBaseUnknown_var& operator=(ZAXBaseUnknown* component) noexcept;
  /// Releases the component held, if any.
  virtual ~ZAXBaseUnknown_var();

  /// The component held. REQUIRES: the handle is not null.
  ZAXBaseUnknown* operator->() const noexcept { return _pointer; }
  /// The component held, or null; no reference is added.
  operator ZAXBaseUnknown*() const noexcept { return _pointer; }  // NOLINT(google-explicit-constructor)
  /// 1 when the handle holds nothing.
  int IsNull() const noexcept { return _pointer == nullptr ? 1 : 0; }
  /// The component held, or null; no reference is added.
  ZAXBaseUnknown* Get() const noexcept { return _pointer; }

 protected:
  /// Replaces the held component by the answer of `p` to a query for `iid` (null when `p` is null or
  /// refuses); the previous component is released.
  void CastTo(IUnknown* p, const IID& iid);
  /// The narrowing cast used by assignment; the root handle takes `p` as it is, with a reference.
  virtual void __CastTo(IUnknown* p);  // NOLINT(bugprone-reserved-identifier)
  /// Replaces the held component by `component` with a reference added.
  void Hold(ZAXBaseUnknown* component) noexcept;

  /// The component held (one reference owned by the handle), or null.
  ZAXBaseUnknown* _pointer = nullptr;
};
