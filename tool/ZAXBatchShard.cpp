// Sharding of a batch run.
#include "ZAXBatchShard.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Parses a whole decimal integer in [low, high].
bool ParseInt(const std::string& text, long low, long high, long& value) {
  // At most 18 digits stay below 10^18, which a 64-bit long holds. The digit loop refuses the sign
  // and the leading blanks that strtol would accept.
  if (text.empty() || text.size() > 18) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  errno = 0;
  value = std::strtol(text.c_str(), nullptr, 10);
  return errno == 0 && value >= low && value <= high;
}

constexpr long kMaxShards = 1000000;

bool FromSlurm(const ZAXBatchEnvironment& env, ZAXBatchShard& shard, std::string& error) {
  const char* id = env("SLURM_ARRAY_TASK_ID");
  const char* min = env("SLURM_ARRAY_TASK_MIN");
  const char* count = env("SLURM_ARRAY_TASK_COUNT");
  const char* step = env("SLURM_ARRAY_TASK_STEP");
  long i = 0, m = 0, n = 0, s = 1;
  if (min == nullptr || count == nullptr) {
    error =
        "--shard auto: SLURM_ARRAY_TASK_ID is set but SLURM_ARRAY_TASK_MIN or SLURM_ARRAY_TASK_COUNT is not";
    return false;
  }
  // `id` is not null here, since the caller tests it first. Without a step variable `s` stays 1.
  if (!ParseInt(id, 0, LONG_MAX / 2, i) || !ParseInt(min, 0, LONG_MAX / 2, m) ||
      !ParseInt(count, 1, kMaxShards, n) || (step != nullptr && !ParseInt(step, 1, LONG_MAX / 2, s))) {
    error = "--shard auto: a SLURM_ARRAY_TASK_* variable is not a number in range";
    return false;
  }
  // With MIN 10, STEP 10 and COUNT 3, id 20 gives (20 - 10) / 10 = 1, so shard 2 of 3. An id 25 is
  // off the step, and an id 40 gives 3, which is not below the count. The quotient stays below
  // kMaxShards, so the casts to int lose nothing.
  if (i < m || (i - m) % s != 0 || (i - m) / s >= n) {
    error = "--shard auto: SLURM_ARRAY_TASK_ID " + std::string(id) +
            " is not one of a contiguous array (use --array=MIN-MAX[:STEP])";
    return false;
  }
  shard.index = static_cast<int>((i - m) / s + 1);
  shard.count = static_cast<int>(n);
  return true;
}

}  // namespace

ZAXBatchEnvironment ZAXBatchProcessEnvironment() {
  return [](const char* name) -> const char* { return std::getenv(name); };
}

bool ZAXBatchParseShard(const std::string& text, int countOption, const ZAXBatchEnvironment& env,
                        ZAXBatchShard& shard, std::string& error) {
  if (text == "auto") {
    // Slurm wins when both schedulers' variables are set, and `countOption` is not looked at then.
    if (env("SLURM_ARRAY_TASK_ID") != nullptr) return FromSlurm(env, shard, error);
    const char* index = env("JOB_COMPLETION_INDEX");
    if (index == nullptr) {
      error = "--shard auto: neither SLURM_ARRAY_TASK_ID nor JOB_COMPLETION_INDEX is set";
      return false;
    }
    long k = 0;
    if (countOption <= 0) {
      error = "--shard auto: JOB_COMPLETION_INDEX needs --shard-count N";
      return false;
    }
    // The completion index counts from 0 and shards from 1: with a count of 4, index 3 is shard 4
    // and index 4 is refused.
    if (!ParseInt(index, 0, countOption - 1, k)) {
      error = "--shard auto: JOB_COMPLETION_INDEX '" + std::string(index) + "' is not in 0.." +
              std::to_string(countOption - 1);
      return false;
    }
    shard.index = static_cast<int>(k + 1);
    shard.count = countOption;
    return true;
  }
  const std::size_t slash = text.find('/');
  long k = 0, n = 0;
  // N is parsed first because it is the upper bound for K. "0/8" and "9/8" fail on the range,
  // "1/2/3" on the second slash, which is no digit.
  if (slash == std::string::npos || !ParseInt(text.substr(slash + 1), 1, kMaxShards, n) ||
      !ParseInt(text.substr(0, slash), 1, n, k)) {
    error = "--shard '" + text + "': expected K/N with 1 <= K <= N <= " + std::to_string(kMaxShards) +
            ", or auto";
    return false;
  }
  // An explicit K/N may come with --shard-count only if both give the same N.
  if (countOption > 0 && countOption != n) {
    error = "--shard '" + text + "' disagrees with --shard-count " + std::to_string(countOption);
    return false;
  }
  shard.index = static_cast<int>(k);
  shard.count = static_cast<int>(n);
  return true;
}

std::string ZAXBatchShardName(const ZAXBatchShard& shard) {
  return "task-" + std::to_string(shard.index) + "-of-" + std::to_string(shard.count);
}
