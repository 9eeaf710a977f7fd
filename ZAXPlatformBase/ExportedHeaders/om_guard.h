/// \file
/// The object-model guard: a scoped lock over the one process-wide mutex of the component model.
///
/// Every operation of the component-model plumbing (interface initialisation, the interface dictionary,
/// the module registrations) takes it, and so does the creation of an interface meta-object by the
/// interface itself. The mutex is recursive, so that a registration function run under the guard may
/// create its meta-object (which takes the guard again). The mutex is created on first use and never
/// destroyed, so the guard may be taken by objects constructed or destroyed at load and unload.
#pragma once

#include "ZAXPlatformExport.h"

/// Scoped lock of the component model's process-wide recursive mutex.
class ZAX_PLATFORM_EXPORT om_guard {
 public:
  /// Blocks until the calling thread holds the mutex.
  om_guard() noexcept;
  /// Releases the mutex taken by the constructor.
  ~om_guard();
  om_guard(const om_guard&) = delete;
  om_guard& operator=(const om_guard&) = delete;
};
