// The library's testing interface (ZAXClnBaseTesting.h): the reset of the module state.
#include "ZAXClnBaseTesting.h"

#include <mutex>

#include "ZAXClnBaseModuleState.h"
#include "ZAXDocument.h"
#include "ZAXMetaClass.h"
#include "ZAXPlatformTesting.h"

void ZAXClnBaseTesting::ResetModuleState() {
  using zax_cln_internal::ModuleState;
  ModuleState& state = zax_cln_internal::State();
  // The platform forgets the dictionary entries first: they point at the meta-objects deleted below.
  ZAXPlatformTesting::ResetProcessState();
  delete state.checkObjectMeta.exchange(nullptr);
  delete state.cleanObjectMeta.exchange(nullptr);
  state.testExtension.store(-1);
  const std::lock_guard<std::mutex> lock(state.firstCallMutex);
  if (state.values.checkedDocument != nullptr) state.values.checkedDocument->Release();
  state.values = zax_cln_internal::ModuleValues{};
}

int ZAXClnBaseTesting::AdminListReadCount() {
  zax_cln_internal::ModuleState& state = zax_cln_internal::State();
  const std::lock_guard<std::mutex> lock(state.firstCallMutex);
  return state.values.adminList.reads;
}
