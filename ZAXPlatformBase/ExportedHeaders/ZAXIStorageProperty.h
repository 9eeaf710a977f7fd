/// \file
/// Storage-property interface of a document: access to the document's named property sets.
///
/// The storage-property component of a document is reached through ZAXDocument::GetDocumentDescriptor.
/// A property set obtained from it comes with a reference that the caller releases (Release) when it
/// is done. Components are used on one thread at a time.
#pragma once

#include "ZAXBaseUnknown.h"
#include "ZAXBaseUnknown_var.h"
#include "ZAXIPropertySet.h"
#include "ZAXPlatformExport.h"

/// Identifier of the storage-property interface.
ZAX_PLATFORM_EXPORT extern const IID IID_ZAXIStorageProperty;

/// The storage-property interface of a document: opens and creates its named property sets.
class ZAX_PLATFORM_EXPORT ZAXIStorageProperty : public ZAXBaseUnknown {
 public:
  /// Gives access to the existing property set `setName`: stores it in *set with a reference added
  /// for the caller and answers S_OK. When the set does not exist (or the name is null or empty)
  /// stores null and answers E_FAIL.
  /// REQUIRES: set != nullptr (a null `set` answers E_FAIL).
  virtual HRESULT OpenPropertySet(const char* setName, ZAXIPropertySet** set) = 0;
  /// Creates the empty property set `setName`: stores it in *set with a reference added for the
  /// caller and answers S_OK. When a set of that name exists already (it is never replaced), the name
  /// is null or empty, or the set cannot be made, stores null and answers E_FAIL.
  /// REQUIRES: set != nullptr (a null `set` answers E_FAIL).
  virtual HRESULT CreatePropertySet(const char* setName, ZAXIPropertySet** set) = 0;

  /// Answers IID_ZAXIStorageProperty with this component, then what the root answers.
  HRESULT QueryInterface(const IID& iid, void** object) override;
  using ZAXBaseUnknown::QueryInterface;
  /// "ZAXIStorageProperty".
  const char* IsA() const override { return "ZAXIStorageProperty"; }
  /// 1 for "ZAXIStorageProperty" and for what the root accepts, else 0.
  int IsAKindOf(const char* className) const override;

 protected:
  /// Storage-property components are made by their documents.
  ZAXIStorageProperty() = default;
  /// Deleted by the last Release.
  ~ZAXIStorageProperty() override;
};

/// Handle on a storage-property interface: assigning a component queries it for
/// IID_ZAXIStorageProperty (null when it refuses) and holds the answer's reference until reassigned or
/// destroyed.
class ZAX_PLATFORM_EXPORT ZAXIStorageProperty_var : public ZAXBaseUnknown_var {
 public:
  /// An empty handle. Test for null with IsNull(); the component is reached with ->.
  ZAXIStorageProperty_var() = default;
  /// Holds the answer of `component` to a query for IID_ZAXIStorageProperty (may be null).
  ZAXIStorageProperty_var(ZAXBaseUnknown* component);  // NOLINT(google-explicit-constructor)
  /// Holds what `other` holds, with a reference of its own.
  ZAXIStorageProperty_var(const ZAXIStorageProperty_var& other) = default;
  /// Releases what it held, then holds what `other` holds with a reference of its own.
  ZAXIStorageProperty_var& operator=(const ZAXIStorageProperty_var& other) = default;
  /// Releases what it held, then holds the answer of `component` to a query for IID_ZAXIStorageProperty.
  ZAXIStorageProperty_var& operator=(ZAXBaseUnknown* component);
  /// Releases the component held, if any.
  ~ZAXIStorageProperty_var() override;

  /// The interface held. REQUIRES: the handle is not null.
  ZAXIStorageProperty* operator->() const noexcept { return static_cast<ZAXIStorageProperty*>(_pointer); }

 protected:
  /// The narrowing cast: CastTo(p, IID_ZAXIStorageProperty).
  void __CastTo(IUnknown* p) override;  // NOLINT(bugprone-reserved-identifier)
};
