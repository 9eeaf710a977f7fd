/// \file
/// Initialisation of the meta-object of a component-model interface.
///
/// An interface creates its meta-object once, under om_guard, with fct_InitMetaObjectItf and then
/// completes it with fct_InitMetaObjectItfEpilog. The platform counts both calls per identifier, so that
/// tests can check that an interface was initialised exactly once (the platform's testing interface).
/// Thread-safe.
#pragma once

#include "GUID.h"
#include "ZAXPlatformExport.h"

class ZAXMetaClass;

/// A new meta-object for the interface `iid` whose parent meta-object is `parentMeta` (may be null for
/// a root), owned by the caller (interfaces keep it for the life of the process). `className` and
/// `frameworkName` must outlive it (string literals). Answers null, and counts nothing, when
/// `className` or `frameworkName` is null.
ZAX_PLATFORM_EXPORT ZAXMetaClass* fct_InitMetaObjectItf(const IID& iid, ZAXMetaClass* parentMeta,
                                                        const char* className,
                                                        const char* frameworkName) noexcept;

/// Completes the initialisation of `meta`: checks that it describes `iid` in the framework
/// `frameworkName`. Answers S_OK, or E_FAIL (counting nothing) for a null meta-object or framework
/// name, or a meta-object of another identifier or framework.
ZAX_PLATFORM_EXPORT HRESULT fct_InitMetaObjectItfEpilog(ZAXMetaClass* meta, const char* frameworkName,
                                                        const IID& iid) noexcept;
