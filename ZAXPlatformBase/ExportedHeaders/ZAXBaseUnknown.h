/// \file
/// Root class of every component of the host platform.
///
/// A component is reference counted: it is created with one reference (its creator's), AddRef adds one,
/// Release drops one and deletes the component when none is left. A component may delegate its
/// implementation to another object: GetImpl(0) answers the implementing object (the component itself
/// unless a derived class says otherwise), and IsEqual compares implementations.
/// Components are used on one thread at a time; the counts are not atomic.
#pragma once

#include "IUnknown.h"
#include "ZAXPlatformExport.h"

class ZAXMetaClass;

/// Identifier of the root class, answered by every component.
ZAX_PLATFORM_EXPORT extern const IID IID_ZAXBaseUnknown;

/// Root class of every component: reference counting, queries, class names and implementations.
class ZAX_PLATFORM_EXPORT ZAXBaseUnknown : public IDispatch {
 public:
  /// A new component holding one reference, its creator's.
  ZAXBaseUnknown() noexcept;
  /// A copy is a new component with one reference of its own.
  ZAXBaseUnknown(const ZAXBaseUnknown& other) noexcept;
  /// Assignment keeps the reference count of the target.
  ZAXBaseUnknown& operator=(const ZAXBaseUnknown& other) noexcept;

  /// IUnknown. QueryInterface answers IID_IUnknown and IID_ZAXBaseUnknown with this component;
  /// derived components answer their own interfaces and call this one for the rest.
  HRESULT QueryInterface(const IID& iid, void** object) override;
  /// Adds one reference and answers the new count.
  unsigned long AddRef() override;
  unsigned long Release() override;
  /// IDispatch: not supported, every call answers E_FAIL.
  HRESULT GetTypeInfoCount(unsigned int* count) override;
  /// Not supported: answers E_FAIL.
  HRESULT GetTypeInfo(unsigned int index, unsigned long locale, void** info) override;
  /// Not supported: answers E_FAIL.
  HRESULT GetIDsOfNames(const IID& iid, char** names, unsigned int count, unsigned long locale,
                        long* ids) override;
  /// Not supported: answers E_FAIL.
  HRESULT Invoke(long id, const IID& iid, unsigned long locale, unsigned short flags, void* params,
                 void* result, void* exception, unsigned int* argError) override;
  /// Query by interface name: the component itself, with a reference added, when IsAKindOf(name);
  /// null otherwise.
  virtual ZAXBaseUnknown* QueryInterface(const char* interfaceName);

  /// Components are deleted by their last Release, not by their users.
  virtual ~ZAXBaseUnknown();

  /// The meta-object of the component's class; the root's unless a derived class overrides it.
  virtual ZAXMetaClass* GetMetaObject() const;
  /// The class name of the component.
  virtual const char* IsA() const;
  /// 1 when `className` names the component's class or the root class, else 0.
  virtual int IsAKindOf(const char* className) const;
  /// The implementing object (no reference added); the component itself by default.
  virtual ZAXBaseUnknown* GetImpl(int flag = 0) const;
  /// 1 for a null component; real components answer 0.
  virtual int IsNull() const;
  /// 1 when `other` has the same implementation as this component, else 0 (also for null).
  virtual int IsEqual(const ZAXBaseUnknown* other) const;
  /// Lifecycle notification of the component model; the root accepts every change (S_OK).
  virtual HRESULT ChangeComponentState(int fromState, int toState, const ZAXBaseUnknown* context = nullptr);

  /// The meta-object of the root class, created on first use.
  static ZAXMetaClass* MetaObject() noexcept;
  /// "ZAXBaseUnknown", the name of the root class.
  static const char* ClassName() noexcept { return "ZAXBaseUnknown"; }
  /// The current count, for tests and diagnostics.
  unsigned long GetRefCount() const noexcept { return _refCount; }

 private:
  unsigned long _refCount = 1;
};
