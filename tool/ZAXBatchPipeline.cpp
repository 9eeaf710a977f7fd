// The second stage of the batch tool's per-document loop.
#include "ZAXBatchPipeline.h"

#include <sched.h>

#include <system_error>
#include <utility>

ZAXBatchOrderedStage::ZAXBatchOrderedStage(std::size_t capacity, std::size_t batch,
                                           std::chrono::milliseconds latency, bool threaded)
    : _capacity(capacity == 0 ? 1 : capacity),
      _batch(batch == 0 ? 1 : (batch > _capacity ? _capacity : batch)),
      _latency(latency) {
  if (!threaded) return;
  // Every buffer is made here, by the owner: the two threads hand jobs over without allocating.
  _ring.resize(_capacity);
  _running.reserve(_capacity);
  _done.reserve(2 * _capacity);
  _reclaim.reserve(2 * _capacity);
  try {
    _thread = std::thread(&ZAXBatchOrderedStage::Run, this);
  } catch (const std::system_error&) {
    // No thread to be had: the jobs run in Push, in the same order.
  }
}

ZAXBatchOrderedStage::~ZAXBatchOrderedStage() { Drain(); }

void ZAXBatchOrderedStage::Push(Job job) {
  if (!_thread.joinable()) {
    job();
    return;
  }
  std::unique_lock<std::mutex> lock(_mutex);
  _room.wait(lock, [this] { return _count < _capacity; });
  _ring[(_head + _count) % _capacity] = std::move(job);
  ++_count;
  const bool wake = _sleeping && _count >= _batch;
  _reclaim.swap(_done);
  lock.unlock();
  if (wake) _ready.notify_one();
  _reclaim.clear();  // the jobs that have run, destroyed on this thread
}

void ZAXBatchOrderedStage::Drain() {
  if (!_thread.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(_mutex);
    _closing = true;
  }
  _ready.notify_one();
  _thread.join();  // the thread leaves once the queue is empty
  _done.clear();
  _reclaim.clear();
}

void ZAXBatchOrderedStage::Run() {
  std::unique_lock<std::mutex> lock(_mutex);
  for (;;) {
    // Asleep until a batch waits, the stage closes, or the latency is up with a job waiting.
    _sleeping = true;
    while (_count < _batch && !_closing) {
      if (_ready.wait_for(lock, _latency) == std::cv_status::timeout && _count != 0) break;
    }
    _sleeping = false;
    if (_count == 0) return;  // closing, and nothing left to run
    // Every job that waits is taken at once and runs outside the lock; those handed over meanwhile
    // are taken next, before the thread sleeps again.
    while (_count != 0) {
      for (; _count != 0; --_count, _head = (_head + 1) % _capacity)
        _running.push_back(std::move(_ring[_head]));
      lock.unlock();
      _room.notify_one();
      for (Job& job : _running) job();
      lock.lock();
      for (Job& job : _running) _done.push_back(std::move(job));
      _running.clear();
    }
  }
}

bool ZAXBatchOverlapAllowed(const char* trace, const char* testedRule, const char* utkOut, int cpus) {
  const bool traced = trace != nullptr && *trace != '\0';
  const bool guarded = testedRule != nullptr && utkOut != nullptr;
  return !traced && !guarded && cpus > 1;
}

int ZAXBatchUsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 2;  // a mask larger than cpu_set_t: many
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 2;
}
