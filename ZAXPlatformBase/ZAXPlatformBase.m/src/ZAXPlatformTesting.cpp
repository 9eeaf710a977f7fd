// The platform's testing interface (ZAXPlatformTesting.h): one reset that runs each unit's own.
#include "ZAXPlatformTesting.h"

#include "ZAXMsgCatalog.h"
#include "ZAXPlatformTestingResets.h"
#include "om_guard.h"

void ZAXPlatformTesting::ResetProcessState() {
  {
    om_guard guard;
    zax_platform_internal::ResetDictionaryForTests();
    zax_platform_internal::ResetInitCountsForTests();
    zax_platform_internal::ResetModulesForTests();
  }
  zax_platform_internal::ResetProductLevelForTests();
  ZAXMsgCatalog::SetSearchPath(nullptr);  // also empties the cache
}
