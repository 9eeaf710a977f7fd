// libFuzzer executable of the admin-list target (see admin_list_target.h).
#include "ZAXFuzzSupport.h"
#include "admin_list_target.h"

ZAX_FUZZ_MAIN(zax_fuzz::RunAdminList)
