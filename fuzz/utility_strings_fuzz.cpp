// libFuzzer executable of the utility-strings target (see utility_strings_target.h).
#include "ZAXFuzzSupport.h"
#include "utility_strings_target.h"

ZAX_FUZZ_MAIN(zax_fuzz::RunUtilityStrings)
