// Internal to the platform layer: the reset step of each unit that holds process-wide state, run
// together by ZAXPlatformTesting::ResetProcessState (ZAXPlatformTesting.cpp). REQUIRES for each: no
// other thread uses the platform.
#pragma once

namespace zax_platform_internal {

// Empties the interface dictionary (ZAXFillDictionary.cpp).
void ResetDictionaryForTests();
// Empties the per-identifier counts of the meta-object initialisation (fct_InitMetaObjectItf.cpp).
void ResetInitCountsForTests();
// Makes every live module pending again, in order of construction (ZAXOMModule.cpp).
void ResetModulesForTests();
// Clears the product-level test answer (ZAXGetORVEXLevelInfo.cpp).
void ResetProductLevelForTests();

}  // namespace zax_platform_internal
