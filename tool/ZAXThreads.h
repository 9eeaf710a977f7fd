// Work spread over a few threads, for the batch tool's large runs (the merge of 10^5 records, the
// documents' sizes and line counts of the SARIF log).
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

// Calls `work(i)` for every i below `n`, on up to 8 threads (one when `n` is small), and returns when
// all are done. `work` must touch only what belongs to item i and must not throw.
template <typename Work>
void ZAXBatchForEachOnThreads(std::size_t n, const Work& work) {
  const std::size_t threads = std::min<std::size_t>(
      n / 256 + 1, std::max<std::size_t>(1, std::min<std::size_t>(8, std::thread::hardware_concurrency())));
  if (threads <= 1) {
    for (std::size_t i = 0; i < n; ++i) work(i);
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (std::size_t w = 0; w < threads; ++w) {
    pool.emplace_back([&, w] {
      for (std::size_t i = w; i < n; i += threads) work(i);
    });
  }
  for (std::thread& t : pool) t.join();
}
