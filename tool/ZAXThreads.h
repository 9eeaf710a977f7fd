// Work spread over a few threads, for the batch tool's large runs (the merge of 10^5 records, the
// documents' sizes and line counts of the SARIF log).
#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

// Calls `work(i)` for every i below `n`, on up to 8 threads (one more for each `grain` items), and
// returns when all are done. `work` must touch only what belongs to item i and must not throw.
template <typename Work>
void ZAXBatchForEachOnThreads(std::size_t n, const Work& work, std::size_t grain = 256) {
  const std::size_t threads = std::min<std::size_t>(
      n / grain + 1, std::max<std::size_t>(1, std::min<std::size_t>(8, std::thread::hardware_concurrency())));
  if (threads <= 1) {
    for (std::size_t i = 0; i < n; ++i) work(i);
    return;
  }
  auto share = [&work, n, threads](std::size_t w) {
    for (std::size_t i = w; i < n; i += threads) work(i);
  };
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (std::size_t w = 0; w < threads; ++w) {
    try {
      pool.emplace_back(share, w);
    } catch (const std::system_error&) {
      share(w);  // no thread to be had: this share is done here
    }
  }
  for (std::thread& t : pool) t.join();
}
