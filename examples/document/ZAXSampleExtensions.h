// Interface extensions of the sample components.
//
// A module that implements an interface for sample objects or documents (the rule module's cleaners,
// for example) registers a factory for that interface and class; the component then answers a
// QueryInterface for the interface with a new extension made by the factory. The extension is a
// component of its own, returned with its creation reference, which the caller releases.
//
// Registration happens at module start-up, before any query; the table is not locked.
#pragma once

#include "GUID.h"
#include "ZAXBaseUnknown.h"
#include "ZAXSampleExport.h"

// Makes the extension of `host` (never null) for one interface: a new component with one reference
// for the caller, or null when it cannot be made.
using ZAXSampleExtensionFactory = ZAXBaseUnknown* (*)(ZAXBaseUnknown* host);

// Registers `factory` for interface `iid` on components whose class is `className` ("ZAXSampleObject"
// or "ZAXSampleDocument"); a later registration for the same pair replaces the earlier one, and a null
// factory removes it. `className` must outlive the registration (a string literal in practice).
ZAX_SAMPLE_EXPORT void ZAXSampleRegisterExtension(const IID& iid, const char* className,
                                                  ZAXSampleExtensionFactory factory);

// The answer of the registered extensions to a query: S_OK with a new extension in *object, or
// E_NOINTERFACE (and null in *object) when none is registered or the factory makes none.
// REQUIRES: object != nullptr.
ZAX_SAMPLE_EXPORT HRESULT ZAXSampleQueryExtension(ZAXBaseUnknown* host, const char* className, const IID& iid,
                                                  void** object);
