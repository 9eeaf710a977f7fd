/// \file
/// ZAXICheckObject: the component-model interface of an object that can be checked.
///
/// Modules implement it for their own kinds of objects; this library declares and exports it (its
/// identifier, meta-object and handle) but never calls its operations. A component that implements it
/// answers QueryInterface(IID_ZAXICheckObject, ...) with its ZAXICheckObject part.
///
/// Threads: MetaObject() and ClassName() may be called from any thread (the meta-object is created
/// once, under the platform's om_guard); everything else follows the component's own rules.
#pragma once

#include "GUID.h"
#include "ZAXBaseUnknown.h"
#include "ZAXBaseUnknown_var.h"
#include "ZAXClnBaseExport.h"
#include "ZAXListValZAXUnicodeString.h"
#include "ZAXUnicodeString.h"

class ZAXCheckReport;
class ZAXMetaClass;

/// Identifier of ZAXICheckObject, {8F018F72-973B-0000-0280-030BAE000000}.
ZAX_CLNBASE_EXPORT extern const IID IID_ZAXICheckObject;

/// Interface of an object that can be checked; implemented by the rule modules.
class ZAX_CLNBASE_EXPORT ZAXICheckObject : public ZAXBaseUnknown {
 public:
  /// A new component holding one reference, its creator's.
  ZAXICheckObject();
  /// Copying and moving both copy the ZAXBaseUnknown part: the new object is a new component with
  /// one reference of its own.
  ZAXICheckObject(const ZAXICheckObject& other);
  /// Same as the copy: the new object is a new component with one reference of its own.
  ZAXICheckObject(ZAXICheckObject&& other) noexcept;
  /// Destroys the ZAXBaseUnknown part; nothing else. Components are deleted through Release().
  ~ZAXICheckObject() override;
  /// Both assign the ZAXBaseUnknown part (the target keeps its reference count).
  ZAXICheckObject& operator=(const ZAXICheckObject& other);
  /// Same as the copy assignment.
  ZAXICheckObject& operator=(ZAXICheckObject&& other) noexcept;

  /// IID_ZAXICheckObject.
  static const GUID& ClassId() noexcept;
  /// The interface's meta-object, created on first use and kept for the life of the process; never
  /// null, never deleted by the caller.
  static ZAXMetaClass* MetaObject() noexcept;
  /// "ZAXICheckObject", the class name held by the meta-object (creating it when needed).
  static const char* ClassName() noexcept;

  /// Checks the object and registers every violation found with report->AddRuleAndObject (`report`
  /// may be null: check only). S_OK when the check ran, E_FAIL when it could not.
  virtual HRESULT CheckObject(ZAXCheckReport* report) = 0;
  /// Fills `codes` (emptied first) with the error codes this object can be checked for.
  virtual HRESULT GetCheckableCodes(ZAXListValZAXUnicodeString& codes) = 0;
  /// A short description of the object for report lines (its name, type or path).
  virtual HRESULT GetCheckedObjectDescription(ZAXUnicodeString& description) = 0;
};

/// Handle on the ZAXICheckObject interface of a component. Assigning any component (or handle) to it
/// queries that component for IID_ZAXICheckObject: the handle then holds the answer's reference, or
/// nothing when the component refuses.
class ZAX_CLNBASE_EXPORT ZAXICheckObject_var : public ZAXBaseUnknown_var {
 public:
  /// An empty handle.
  ZAXICheckObject_var() = default;
  /// Holds the answer of `component` (may be null) to a query for IID_ZAXICheckObject, or nothing.
  ZAXICheckObject_var(ZAXBaseUnknown* component);  // NOLINT(google-explicit-constructor)
  /// Holds the answer of the component held by `other` to a query for IID_ZAXICheckObject, or nothing.
  ZAXICheckObject_var(const ZAXBaseUnknown_var& other);  // NOLINT(google-explicit-constructor)
  /// Holds what `other` holds, with a reference of its own.
  ZAXICheckObject_var(const ZAXICheckObject_var& other);
  /// Releases what it held, then holds what `other` holds with a reference of its own.
  ZAXICheckObject_var& operator=(const ZAXICheckObject_var& other);
  /// Releases what it held, then holds the answer of `other`'s component to a query for IID_ZAXICheckObject.
  ZAXICheckObject_var& operator=(const ZAXBaseUnknown_var& other);
  /// Releases what it held, then holds the answer of `component` to a query for IID_ZAXICheckObject.
  ZAXICheckObject_var& operator=(ZAXBaseUnknown* component);
  /// Releases the interface held, if any.
  ~ZAXICheckObject_var() override;

  /// The interface held, or null. REQUIRES for operator->: the handle is not null.
  ZAXICheckObject* operator->() const { return static_cast<ZAXICheckObject*>(_pointer); }
  /// The interface held, or null; no reference is added.
  ZAXICheckObject* GetItf() const { return static_cast<ZAXICheckObject*>(_pointer); }

 private:
  /// The narrowing cast: CastTo(p, IID_ZAXICheckObject).
  void __CastTo(IUnknown* p) override;  // NOLINT(bugprone-reserved-identifier)
};
