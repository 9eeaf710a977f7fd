// Sharding of a batch run: which documents of the run's list one of N tasks processes.
//
// Partition: the run's document list (command-line order, folders walked and sorted by name, so the
// same inputs give the same list on every machine) is dealt round-robin: the document at position p
// (0-based) belongs to shard (p mod N) + 1. Every document belongs to exactly one shard, and shard
// sizes differ by at most one whatever the paths are.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// One shard: the K-th (1-based) of N.
struct ZAXBatchShard {
  int index = 1;
  int count = 1;
};

// Reads an environment variable; null when unset. The seam lets tests give an environment.
using ZAXBatchEnvironment = std::function<const char*(const char*)>;

// The process environment (getenv).
ZAXBatchEnvironment ZAXBatchProcessEnvironment();

// Parses the value of --shard into `shard`: "K/N" with 1 <= K <= N, or "auto", taken from a Slurm
// array task (SLURM_ARRAY_TASK_ID, SLURM_ARRAY_TASK_MIN, SLURM_ARRAY_TASK_COUNT and, when set,
// SLURM_ARRAY_TASK_STEP), else from an indexed job's JOB_COMPLETION_INDEX (0-based) with `countOption`
// (--shard-count) as N. `countOption` 0 means not given. Answers false with a one-line `error` saying
// what is wrong with the value or the environment.
bool ZAXBatchParseShard(const std::string& text, int countOption, const ZAXBatchEnvironment& environment,
                        ZAXBatchShard& shard, std::string& error);

// The index K (1 to `count`) of the shard that the document at `position` of the run's list belongs to.
inline int ZAXBatchShardOf(std::size_t position, int count) {
  return static_cast<int>(position % static_cast<std::size_t>(count)) + 1;
}

// True when the document at `position` of the run's list belongs to `shard`.
inline bool ZAXBatchInShard(std::size_t position, const ZAXBatchShard& shard) {
  return ZAXBatchShardOf(position, shard.count) == shard.index;
}

// "task-K-of-N", the name of the shard's folder in a run folder.
std::string ZAXBatchShardName(const ZAXBatchShard& shard);
