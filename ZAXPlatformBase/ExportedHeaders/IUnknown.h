/// \file
/// Root interfaces of the component model: reference counting, interface queries and the dispatch slots.
#pragma once

#include "GUID.h"
#include "ZAXPlatformExport.h"

/// Identifier of IUnknown, answered by every component.
ZAX_PLATFORM_EXPORT extern const IID IID_IUnknown;

/// Root interface of every component: reference counting and queries for other interfaces.
class ZAX_PLATFORM_EXPORT IUnknown {
 public:
  /// On success stores an added reference to the interface in *object and answers S_OK; otherwise
  /// stores null and answers a negative code (E_NOINTERFACE).
  virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
  /// Adds one reference and answers the new count.
  virtual unsigned long AddRef() = 0;
  /// Drops one reference; the object deletes itself when the last one goes. Answers the count left.
  virtual unsigned long Release() = 0;

 protected:
  IUnknown() = default;
  /// Interfaces are copied only as parts of the components that implement them.
  IUnknown(const IUnknown&) = default;
  /// Assigns nothing of interest; interfaces hold no state.
  IUnknown& operator=(const IUnknown&) = default;
  ~IUnknown() = default;
};

/// Late-binding slots of the component model. The platform layer implements none of them.
class ZAX_PLATFORM_EXPORT IDispatch : public IUnknown {
 public:
  /// Number of type descriptions of the component; not supported here.
  virtual HRESULT GetTypeInfoCount(unsigned int* count) = 0;
  /// One type description of the component; not supported here.
  virtual HRESULT GetTypeInfo(unsigned int index, unsigned long locale, void** info) = 0;
  /// The dispatch identifiers of member names; not supported here.
  virtual HRESULT GetIDsOfNames(const IID& iid, char** names, unsigned int count, unsigned long locale,
                                long* ids) = 0;
  /// Calls a member by dispatch identifier; not supported here.
  virtual HRESULT Invoke(long id, const IID& iid, unsigned long locale, unsigned short flags, void* params,
                         void* result, void* exception, unsigned int* argError) = 0;

 protected:
  IDispatch() = default;
  /// Interfaces are copied only as parts of the components that implement them.
  IDispatch(const IDispatch&) = default;
  /// Assigns nothing of interest; interfaces hold no state.
  IDispatch& operator=(const IDispatch&) = default;
  ~IDispatch() = default;
};
