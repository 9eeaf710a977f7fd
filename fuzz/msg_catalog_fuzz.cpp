// libFuzzer executable of the msg-catalog target (see msg_catalog_target.h).
#include "ZAXFuzzSupport.h"
#include "msg_catalog_target.h"

ZAX_FUZZ_MAIN(zax_fuzz::RunMsgCatalog)
