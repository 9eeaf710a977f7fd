// The second stage of the batch tool's per-document loop.
#include "ZAXBatchPipeline.h"

#include <system_error>
#include <utility>

ZAXBatchOrderedStage::ZAXBatchOrderedStage(std::size_t capacity, bool threaded)
    : _capacity(capacity == 0 ? 1 : capacity) {
  if (!threaded) return;
  try {
    _thread = std::thread(&ZAXBatchOrderedStage::Run, this);
  } catch (const std::system_error&) {
    // No thread to be had: the jobs run in Push, in the same order.
  }
}

ZAXBatchOrderedStage::~ZAXBatchOrderedStage() { Drain(); }

void ZAXBatchOrderedStage::Push(std::function<void()> job) {
  if (!_thread.joinable()) {
    job();
    return;
  }
  std::unique_lock<std::mutex> lock(_mutex);
  _room.wait(lock, [this] { return _jobs.size() < _capacity; });
  _jobs.push_back(std::move(job));
  lock.unlock();
  _ready.notify_one();
}

void ZAXBatchOrderedStage::Drain() {
  if (!_thread.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(_mutex);
    _closing = true;
  }
  _ready.notify_one();
  _thread.join();  // the thread leaves once the queue is empty
}

void ZAXBatchOrderedStage::Run() {
  for (;;) {
    std::unique_lock<std::mutex> lock(_mutex);
    _ready.wait(lock, [this] { return !_jobs.empty() || _closing; });
    if (_jobs.empty()) return;  // closing, and nothing left to run
    std::function<void()> job = std::move(_jobs.front());
    _jobs.pop_front();
    lock.unlock();
    _room.notify_one();
    job();
  }
}

bool ZAXBatchOverlapAllowed(const char* trace, const char* testedRule, const char* utkOut) {
  const bool traced = trace != nullptr && *trace != '\0';
  const bool guarded = testedRule != nullptr && utkOut != nullptr;
  return !traced && !guarded;
}
