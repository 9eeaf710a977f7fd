// Every fuzz target by name, for the unit test that replays the seed corpora and the recorded
// failures (fuzz/corpus/<name>/, fuzz/regressions/<name>/) through the same entry points.
#pragma once

#include <string>

#include "ZAXFuzzSupport.h"
#include "admin_list_target.h"
#include "global_stat_target.h"
#include "msg_catalog_target.h"
#include "report_ops_target.h"
#include "utility_strings_target.h"
#include "value_string_target.h"

namespace zax_fuzz {

struct Target {
  const char* name;  // the executable is <name>_fuzz, its inputs are under fuzz/*/<name>/
  std::string (*run)(const uint8_t* data, size_t size);
};

inline const Target kTargets[] = {
    {"admin_list", RunAdminList}, {"global_stat", RunGlobalStat},         {"msg_catalog", RunMsgCatalog},
    {"report_ops", RunReportOps}, {"utility_strings", RunUtilityStrings}, {"value_string", RunValueString},
};

}  // namespace zax_fuzz
