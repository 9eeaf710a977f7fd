/// \file
/// The platform's interface dictionary: which meta-object describes each interface identifier.
///
/// Modules fill it through the registration functions of their ZAXOMModule table; the platform runs
/// the tables of the modules loaded so far on the first lookup after their load (see ZAXOMModule.h).
/// The dictionary does not own the meta-objects (they live as long as their modules). Thread-safe.
#pragma once

#include "GUID.h"
#include "ZAXPlatformExport.h"

class ZAXMetaClass;

/// The process-wide interface dictionary (static operations only): identifier to meta-object.
class ZAX_PLATFORM_EXPORT ZAXFillDictionary {
 public:
  /// Enters `meta` for `iid`. Answers S_OK for a new entry, S_FALSE when `iid` already has this very
  /// meta-object, E_INVALIDARG for a null meta-object, and E_FAIL (the first entry stays) when `iid`
  /// already has another meta-object.
  static HRESULT Register(const IID& iid, ZAXMetaClass* meta) noexcept;
  /// The meta-object entered for `iid`, or null. Runs the pending module registrations first.
  static ZAXMetaClass* Lookup(const IID& iid);
  /// Number of identifiers in the dictionary, after running the pending module registrations.
  static int Size();

  /// Not instantiable.
  ZAXFillDictionary() = delete;
};
