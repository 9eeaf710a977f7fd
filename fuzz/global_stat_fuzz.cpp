// libFuzzer executable of the global-stat target (see global_stat_target.h).
#include "ZAXFuzzSupport.h"
#include "global_stat_target.h"

ZAX_FUZZ_MAIN(zax_fuzz::RunGlobalStat)
