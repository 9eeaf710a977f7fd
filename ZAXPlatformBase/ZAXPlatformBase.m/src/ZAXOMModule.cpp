// Modules of the component model and the lazy run of their registration tables.
#include "ZAXOMModule.h"

#include <algorithm>
#include <vector>

#include "om_guard.h"

namespace {

// Modules constructed and not run yet, in order of construction. Guarded by om_guard; never
// destroyed (see om_guard.cpp).
std::vector<ZAXOMModule*>& Pending() {
  static std::vector<ZAXOMModule*>* const pending = new std::vector<ZAXOMModule*>;
  return *pending;
}

}  // namespace

ZAXOMModule::ZAXOMModule(const ZAXOMModuleInfo& info) : _info(info) {
  om_guard guard;
  Pending().push_back(this);
}

ZAXOMModule::~ZAXOMModule() {
  om_guard guard;
  std::erase(Pending(), this);
}

int ZAXOMModule::IsRegistered() const {
  om_guard guard;
  return _registered;
}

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
