// The second stage of the batch tool's per-document loop: one writer thread that runs the jobs handed
// to it one at a time, in the order they were handed over, so that the main thread loads and checks
// the next document while the last one's report file is written and its lines are printed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// An ordered FIFO of jobs run on one thread of its own. At most `capacity` jobs wait, and at most as
// many more were taken by the thread for the batch it runs. Jobs run in the order of Push, each after
// the one before it has returned, never two at once; a job's writes are seen by the next job and,
// after Drain, by the caller. Without a thread (not asked for, or none to be had) every job runs in
// Push on the caller's thread. Push and Drain are called from one thread (the owner's).
//
// The thread is woken when `batch` jobs wait, or else `latency` after it went to sleep: waking a
// sleeping thread for every job cost more CPU than the job itself on a virtual machine (a context
// switch each), while a job waits at most `latency` for its turn. A job that has run is destroyed on
// the owner's thread (at its next Push, or in Drain), so that what the owner allocated for it is freed
// where it was allocated: freeing it on the stage's thread contended for the allocator's lock.
class ZAXBatchOrderedStage {
 public:
  using Job = std::function<void()>;

  ZAXBatchOrderedStage(std::size_t capacity, std::size_t batch, std::chrono::milliseconds latency,
                       bool threaded);
  ZAXBatchOrderedStage(const ZAXBatchOrderedStage&) = delete;
  ZAXBatchOrderedStage& operator=(const ZAXBatchOrderedStage&) = delete;
  // Drains the stage.
  ~ZAXBatchOrderedStage();

  // Hands `job` over; waits while `capacity` jobs are already waiting. `job` must not throw.
  void Push(Job job);
  // Returns once every job handed over has run, and ends the thread: later jobs run in Push.
  void Drain();
  // True while the jobs run on the stage's own thread.
  bool Threaded() const { return _thread.joinable(); }

 private:
  void Run();

  std::size_t _capacity;
  std::size_t _batch;
  std::chrono::milliseconds _latency;
  std::mutex _mutex;
  std::condition_variable _ready;  // a batch waits, or the stage closes
  std::condition_variable _room;   // a place in the queue came free
  std::vector<Job> _ring;          // the waiting jobs: `_count` from `_head`, in order (under _mutex)
  std::size_t _head = 0;
  std::size_t _count = 0;
  bool _closing = false;
  bool _sleeping = false;     // the thread waits for a batch (under _mutex)
  std::vector<Job> _done;     // jobs that have run, to be destroyed by the owner (under _mutex)
  std::vector<Job> _running;  // the stage thread's batch
  std::vector<Job> _reclaim;  // the owner's: jobs taken from _done, destroyed outside the lock
  std::thread _thread;
};

// Whether the documents' report files and terminal lines may be written on a second thread while the
// next document is processed: not when the library itself may print on the terminal streams during a
// check (its trace, `trace` being ZAX_TRACE, or the tested-rule guard, both of `testedRule` and `utkOut`
// set), since its lines would then come among another document's; nor when the process may run on one
// processor only (`cpus`, ZAXBatchUsableCpus): the two threads would take turns on it, and handing each
// document over would cost what the overlap cannot win back. Each text argument is the variable's
// value, null when unset.
bool ZAXBatchOverlapAllowed(const char* trace, const char* testedRule, const char* utkOut, int cpus);

// The number of processors this process may run on (its affinity mask); 2 when it cannot be told.
int ZAXBatchUsableCpus();
