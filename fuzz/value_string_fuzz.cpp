// libFuzzer executable of the value-string target (see value_string_target.h).
#include "ZAXFuzzSupport.h"
#include "value_string_target.h"

ZAX_FUZZ_MAIN(zax_fuzz::RunValueString)
