// libFuzzer executable of the report-operations target (see report_ops_target.h).
#include "ZAXFuzzSupport.h"
#include "report_ops_target.h"

ZAX_FUZZ_MAIN(zax_fuzz::RunReportOps)
