// Modules of the component model and the lazy run of their registration tables.
#include "ZAXOMModule.h"

#include <algorithm>
#include <vector>

#include "ZAXPlatformTestingResets.h"
#include "om_guard.h"

namespace {

// Modules constructed and not run yet, in order of construction. Guarded by om_guard; never
// destroyed (see om_guard.cpp).
std::vector<ZAXOMModule*>& Pending() {
  static std::vector<ZAXOMModule*>* const pending = new std::vector<ZAXOMModule*>;
  return *pending;
}

// Every live module, in order of construction, for the test reset. Guarded by om_guard; never
// destroyed.
std::vector<ZAXOMModule*>& Live() {
  static std::vector<ZAXOMModule*>* const live = new std::vector<ZAXOMModule*>;
  return *live;
}

}  // namespace

ZAXOMModule::ZAXOMModule(const ZAXOMModuleInfo& info) noexcept : _info(info) {
  om_guard guard;
  Pending().push_back(this);
  Live().push_back(this);
}

ZAXOMModule::~ZAXOMModule() {
  om_guard guard;
  std::erase(Pending(), this);
  std::erase(Live(), this);
}

int ZAXOMModule::IsRegistered() const noexcept {
  om_guard guard;
  // A module is registered once its table ran, and no test reset made it pending again.
  return _registered != 0 && std::find(Pending().begin(), Pending().end(), this) == Pending().end() ? 1 : 0;
}

void zax_platform_internal::ResetModulesForTests() { Pending() = Live(); }

int ZAXOMModule::RunPendingRegistrations() {
  om_guard guard;
  int run = 0;
  // Take each module off the list before running its table, so that a registration function that
  // looks the dictionary up does not run the same table again.
  while (!Pending().empty()) {
    ZAXOMModule* module = Pending().front();
    Pending().erase(Pending().begin());
    module->_registered = 1;
    const int size = module->_info.Size();
    for (int k = 0; k < size; ++k) {
      const ZAXOMRegistrationFunction function = module->_info.First()[k];
      if (function == nullptr) continue;
      (void)function();  // the module's address, of no use to the platform
      ++run;
    }
  }
  return run;
}
