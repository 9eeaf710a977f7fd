// The interface dictionary of the component model.
#include "ZAXFillDictionary.h"

#include <utility>
#include <vector>

#include "ZAXOMModule.h"
#include "ZAXPlatformTestingResets.h"
#include "om_guard.h"

namespace {

// Guarded by om_guard. Never destroyed (see om_guard.cpp). A handful of interfaces per module: a
// linear search is enough.
std::vector<std::pair<IID, ZAXMetaClass*>>& Entries() {
  static std::vector<std::pair<IID, ZAXMetaClass*>>* const entries =
      new std::vector<std::pair<IID, ZAXMetaClass*>>;
  return *entries;
}

}  // namespace

void zax_platform_internal::ResetDictionaryForTests() { Entries().clear(); }

HRESULT ZAXFillDictionary::Register(const IID& iid, ZAXMetaClass* meta) noexcept {
  if (meta == nullptr) return E_INVALIDARG;
  om_guard guard;
  for (const auto& entry : Entries()) {
    if (entry.first == iid) return entry.second == meta ? S_FALSE : E_FAIL;
  }
  Entries().emplace_back(iid, meta);
  return S_OK;
}

ZAXMetaClass* ZAXFillDictionary::Lookup(const IID& iid) {
  om_guard guard;
  (void)ZAXOMModule::RunPendingRegistrations();  // the count is of no use to a lookup
  for (const auto& entry : Entries()) {
    if (entry.first == iid) return entry.second;
  }
  return nullptr;
}

int ZAXFillDictionary::Size() {
  om_guard guard;
  (void)ZAXOMModule::RunPendingRegistrations();  // the count is of no use here
  return static_cast<int>(Entries().size());
}
