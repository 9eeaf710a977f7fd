/// \file
/// A module of the component model, as the platform knows it: the table of its interface
/// registrations.
///
/// A module defines one ZAXOMModule object at namespace scope; its construction at module load hands
/// the table to the platform. The platform runs the table lazily, once, on the first lookup of the
/// interface dictionary (ZAXFillDictionary) after the module was loaded, under om_guard; so loading a
/// module creates no meta-object by itself. A module unloaded before any lookup never runs its table.
/// Thread-safe.
#pragma once

#include "ZAXOMModuleInfo.h"
#include "ZAXPlatformExport.h"

/// One module's table of interface registrations, handed to the platform when the module loads.
class ZAX_PLATFORM_EXPORT ZAXOMModule {
 public:
  /// Records the table of `info` as pending. The table itself must outlive the module object.
  explicit ZAXOMModule(const ZAXOMModuleInfo& info) noexcept;
  /// Withdraws the table if it has not run yet. Entries already in the dictionary stay.
  ~ZAXOMModule();
  ZAXOMModule(const ZAXOMModule&) = delete;
  ZAXOMModule& operator=(const ZAXOMModule&) = delete;

  /// The table given at construction.
  const ZAXOMModuleInfo& GetInfo() const noexcept { return _info; }
  /// 1 once the platform ran this module's table, else 0.
  int IsRegistered() const noexcept;

  /// Runs, in order of module construction, the tables of every module not run yet: each non-null
  /// function between the bounds, in table order, their answers ignored. Answers the number of
  /// functions run. Called by the dictionary before each lookup; a function that looks the dictionary
  /// up itself does not run the tables again.
  static int RunPendingRegistrations();

 private:
  ZAXOMModuleInfo _info;
  int _registered = 0;
};
