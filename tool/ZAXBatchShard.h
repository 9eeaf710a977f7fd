// Sharding of a batch run: which documents of the run's list one of N tasks processes.
//
// Partition: the run's document list (command-line order, folders walked and sorted by name, so the
// same inputs give the same list on every machine) is cut into N consecutive blocks: of a list of S
// documents, shard K (1-based) takes positions floor((K-1)S/N) to floor(KS/N) - 1. Every document
// belongs to exactly one shard, shard sizes differ by at most one, and a task works through folders of
// its own: dealt round-robin, the P tasks of an archive whose folders hold the same few files each took
// the same file of every folder (one task all the files without findings, another all the slow ones)
// and created their files in the same folder at the same moment, which the kernel serialises.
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

// The first position of shard `index` (1 to `count` + 1; `count` + 1 gives `size`) in a list of `size`
// documents: floor((index - 1) * size / count), exact in 128 bits.
inline std::size_t ZAXBatchShardStart(int index, int count, std::size_t size) {
  __extension__ using Wide = unsigned __int128;
  return static_cast<std::size_t>(static_cast<Wide>(index - 1) * size / static_cast<std::size_t>(count));
}

// The index K (1 to `count`) of the shard that the document at `position` (< `size`) of a list of
// `size` documents belongs to.
inline int ZAXBatchShardOf(std::size_t position, int count, std::size_t size) {
  __extension__ using Wide = unsigned __int128;
  int k = size == 0
              ? 1
              : static_cast<int>(static_cast<Wide>(position) * static_cast<std::size_t>(count) / size) + 1;
  while (k < count && ZAXBatchShardStart(k + 1, count, size) <= position) ++k;
  while (k > 1 && ZAXBatchShardStart(k, count, size) > position) --k;
  return k;
}

// True when the document at `position` of a list of `size` documents belongs to `shard`.
inline bool ZAXBatchInShard(std::size_t position, const ZAXBatchShard& shard, std::size_t size) {
  return ZAXBatchShardOf(position, shard.count, size) == shard.index;
}

// "task-K-of-N", the name of the shard's folder in a run folder.
std::string ZAXBatchShardName(const ZAXBatchShard& shard);
