/// \file
/// A named set of document properties: each property has a name and holds one CORBAAny value.
///
/// A property set is a component: whoever obtains one through an interface call holds a reference and
/// releases it. Components are used on one thread at a time.
#pragma once

#include "CORBAAny.h"
#include "ZAXBaseUnknown.h"
#include "ZAXBaseUnknown_var.h"
#include "ZAXPlatformExport.h"

/// Identifier of the property-set interface.
ZAX_PLATFORM_EXPORT extern const IID IID_ZAXIPropertySet;

/// A named set of document properties, each a name with one CORBAAny value.
class ZAX_PLATFORM_EXPORT ZAXIPropertySet : public ZAXBaseUnknown {
 public:
  /// Stores `value` as the property `name`, creating the property or replacing its value. Answers
  /// S_OK, or E_FAIL for a null or empty name (nothing is stored then).
  virtual HRESULT WriteProperty(const char* name, const CORBAAny& value) = 0;
  /// Copies the value of the property `name` into `value` and answers S_OK; answers E_FAIL and leaves
  /// `value` as it was when the set has no such property.
  virtual HRESULT ReadProperty(const char* name, CORBAAny& value) const = 0;

  /// Answers IID_ZAXIPropertySet with this component, then what the root answers.
  HRESULT QueryInterface(const IID& iid, void** object) override;
  using ZAXBaseUnknown::QueryInterface;
  /// "ZAXIPropertySet".
  const char* IsA() const override { return "ZAXIPropertySet"; }
  /// 1 for "ZAXIPropertySet" and for what the root accepts, else 0.
  int IsAKindOf(const char* className) const override;

 protected:
  /// Property sets are made by their document's storage-property component.
  ZAXIPropertySet() = default;
  /// Deleted by the last Release.
  ~ZAXIPropertySet() override;
};

/// Handle on a property set: assigning a component queries it for IID_ZAXIPropertySet (null when it
/// refuses) and holds the answer's reference until reassigned or destroyed.
class ZAX_PLATFORM_EXPORT ZAXIPropertySet_var : public ZAXBaseUnknown_var {
 public:
  /// An empty handle. Test for null with IsNull(); the component is reached with ->.
  ZAXIPropertySet_var() = default;
  /// Holds the answer of `component` to a query for IID_ZAXIPropertySet (may be null).
  ZAXIPropertySet_var(ZAXBaseUnknown* component);  // NOLINT(google-explicit-constructor)
  /// Holds what `other` holds, with a reference of its own.
  ZAXIPropertySet_var(const ZAXIPropertySet_var& other) = default;
  /// Releases what it held, then holds what `other` holds with a reference of its own.
  ZAXIPropertySet_var& operator=(const ZAXIPropertySet_var& other) = default;
  /// Releases what it held, then holds the answer of `component` to a query for IID_ZAXIPropertySet.
  ZAXIPropertySet_var& operator=(ZAXBaseUnknown* component);
  /// Releases the property set held, if any.
  ~ZAXIPropertySet_var() override;

  /// The property set held. REQUIRES: the handle is not null.
  ZAXIPropertySet* operator->() const noexcept { return static_cast<ZAXIPropertySet*>(_pointer); }

 protected:
  /// The narrowing cast: CastTo(p, IID_ZAXIPropertySet).
  void __CastTo(IUnknown* p) override;  // NOLINT(bugprone-reserved-identifier)
};
