// Initialisation of interface meta-objects, counted per identifier.
#include "fct_InitMetaObjectItf.h"

#include <cstring>
#include <vector>

#include "ZAXFillDictionary.h"
#include "ZAXMetaClass.h"
#include "ZAXPlatformTesting.h"
#include "ZAXPlatformTestingResets.h"
#include "om_guard.h"

namespace {

// Creates interface meta-objects and counts, per identifier, how many were created and how many
// completed initialisation. A caller passes the object from fct_InitMetaObjectItf to the epilog,
// which checks it against the identifier and framework name before counting it.
struct InitCounts {
  IID iid;
  int created;
  int completed;
};

// Guarded by om_guard. Never destroyed (see om_guard.cpp).
std::vector<InitCounts>& Counts() {
  static std::vector<InitCounts>* const counts = new std::vector<InitCounts>;
  return *counts;
}

// REQUIRES: om_guard held.
InitCounts& CountsOf(const IID& iid) {
  for (InitCounts& entry : Counts()) {
    if (entry.iid == iid) return entry;
  }
  // Adding an entry can move the vector's storage, so a reference returned earlier must not be
  // kept across another call.
  Counts().push_back(InitCounts{iid, 0, 0});
  return Counts().back();
}

}  // namespace

void zax_platform_internal::ResetInitCountsForTests() { Counts().clear(); }

ZAXMetaClass* fct_InitMetaObjectItf(const IID& iid, ZAXMetaClass* parentMeta, const char* className,
                                    const char* frameworkName) noexcept {
  // Refused calls return before the count, so created excludes them.
  if (className == nullptr || frameworkName == nullptr) return nullptr;
  om_guard guard;
  ++CountsOf(iid).created;
  return new ZAXMetaClass(iid, parentMeta, className, frameworkName);
}

HRESULT fct_InitMetaObjectItfEpilog(ZAXMetaClass* meta, const char* frameworkName, const IID& iid) noexcept {
  if (meta == nullptr || frameworkName == nullptr) return E_FAIL;
  if (meta->GetIID() != iid) return E_FAIL;
  if (meta->GetFrameworkName() == nullptr || std::strcmp(meta->GetFrameworkName(), frameworkName) != 0)
    return E_FAIL;
  // The checks come first, so a failed epilog leaves completed unchanged.
  om_guard guard;
  ++CountsOf(iid).completed;
  return S_OK;
}

// The counters live with the initialisation; the testing interface publishes them.
int ZAXPlatformTesting::InitMetaObjectItfCount(const IID& iid) {
  om_guard guard;
  // Even this query needs the guard: an unknown identifier gains an entry with zero counts.
  return CountsOf(iid).created;
}

int ZAXPlatformTesting::InitMetaObjectItfEpilogCount(const IID& iid) {
  om_guard guard;
  return CountsOf(iid).completed;
}
