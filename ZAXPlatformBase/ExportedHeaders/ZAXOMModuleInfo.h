/// \file
/// Description of a module's table of interface registrations: the bounds of an array of registration
/// functions, first entry and one past the last.
#pragma once

#include "ZAXPlatformExport.h"

class ZAXOMModule;

/// A registration function enters one interface of its module into the interface dictionary and
/// answers the address of its module's ZAXOMModule object.
using ZAXOMRegistrationFunction = ZAXOMModule* (*)();

/// The bounds [first, last) of a module's table of registration functions.
class ZAX_PLATFORM_EXPORT ZAXOMModuleInfo {
 public:
  /// The table [first, last); null entries inside the bounds are skipped. The array must outlive every
  /// ZAXOMModule built from this description (a constant table of the module in practice). Either
  /// bound null, or `last` before `first`, describes an empty table.
  constexpr ZAXOMModuleInfo(const ZAXOMRegistrationFunction* first,
                            const ZAXOMRegistrationFunction* last) noexcept
      : _first(first), _last(last) {}

  /// The first entry of the table (may be null).
  constexpr const ZAXOMRegistrationFunction* First() const noexcept { return _first; }
  /// One past the last entry of the table (may be null).
  constexpr const ZAXOMRegistrationFunction* Last() const noexcept { return _last; }
  /// Number of positions between the bounds (null entries included); 0 for an empty table.
  constexpr int Size() const noexcept {
    return (_first == nullptr || _last == nullptr || _last < _first) ? 0 : static_cast<int>(_last - _first);
  }

 private:
  const ZAXOMRegistrationFunction* _first;
  const ZAXOMRegistrationFunction* _last;
};
