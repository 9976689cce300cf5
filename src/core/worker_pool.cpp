/*
 * Shares numbered tasks between the calling thread and helpers that sleep between rounds. run
 * publishes a round under mutex_, wakes the helpers and takes tasks itself as worker 0, while each
 * participant draws indexes from the atomic next_ until they run out. The caller then waits for
 * busy_ to reach zero, so no helper still reads the task or its count when run returns or the next
 * round overwrites them. A call from inside a task of the same pool skips this and loops in place.
 */
#include "core/worker_pool.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace vetkar {

namespace {

// The pool whose task this thread is running, and as which worker: a round
// started from inside a task must not wait for threads that may be waiting
// for it.
thread_local const WorkerPool* runningPool = nullptr;
thread_local unsigned runningWorker = 0;

// Marks the thread as running a task of `pool` until it leaves the scope.
class InTask {
 public:
  // Keeps the previous mark, so that a task of one pool that runs a round on another is marked as
  // the first pool's again afterwards.
  InTask(const WorkerPool* pool, unsigned worker)
      : pool_(runningPool), worker_(runningWorker) {
    runningPool = pool;
    runningWorker = worker;
  }
  ~InTask() {
    runningPool = pool_;
    runningWorker = worker_;
  }
  InTask(const InTask&) = delete;
  InTask& operator=(const InTask&) = delete;

 private:
  const WorkerPool* pool_;
  unsigned worker_;
};

}  // namespace

WorkerPool::WorkerPool(unsigned threads) : size_(std::max(threads, 1u)) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void WorkerPool::run(size_t count,
                     const std::function<void(size_t, unsigned)>& task) {
  if (count == 0) return;
  if (runningPool == this) {
    runHere(count, task, runningWorker);
    return;
  }
  std::lock_guard<std::mutex> turn(turn_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A helper started now takes part in this round: it has seen the ones
    // before it.
    size_t wanted = std::min<size_t>(count, size_) - 1;
    while (helpers_.size() < wanted) {
      unsigned worker = static_cast<unsigned>(helpers_.size()) + 1;
      // The caller is worker 0, so helpers count from 1. `seen` is copied before ++round_ below,
      // which makes the new helper find this round unseen.
      helpers_.emplace_back(
          [this, worker, seen = round_] { work(worker, seen); });
    }
    task_ = &task;
    count_ = count;
    next_.store(0);
    // Counts every helper, even when there are fewer tasks: each one wakes for the round, and one
    // that finds no index left still counts itself off.
    busy_ = helpers_.size();
    failure_ = nullptr;
    ++round_;
  }
  wake_.notify_all();
  takeTasks(0);
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return busy_ == 0; });
  task_ = nullptr;
  if (failure_) {
    std::exception_ptr failure = failure_;
    failure_ = nullptr;
    std::rethrow_exception(failure);
  }
}

void WorkerPool::runHere(size_t count,
                         const std::function<void(size_t, unsigned)>& task,
                         unsigned worker) {
  std::exception_ptr failure;
  for (size_t index = 0; index < count; ++index) {
    try {
      task(index, worker);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

void WorkerPool::work(unsigned worker, size_t seen) {
  while (true) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
      if (stopping_) return;
      seen = round_;
    }
    takeTasks(worker);
    std::lock_guard<std::mutex> lock(mutex_);
    if (--busy_ == 0) done_.notify_one();
  }
}

void WorkerPool::takeTasks(unsigned worker) {
  InTask marked(this, worker);
  while (true) {
    // Goes past count_ by one for each thread that finds nothing left; the next round sets it back
    // to 0.
    size_t index = next_.fetch_add(1);
    if (index >= count_) return;
    try {
      (*task_)(index, worker);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      // If index 67 fails before 17, 17 replaces it; the other way round, 67 is dropped.
      if (!failure_ || index < failedIndex_) {
        failure_ = std::current_exception();
        failedIndex_ = index;
      }
    }
  }
}

unsigned loadingThreads() {
  if (std::optional<std::string> value =
          platform::environmentVariable("VETKAR_THREADS")) {
    unsigned threads = 0;
    const char* end = value->data() + value->size();
    auto [stop, error] = std::from_chars(value->data(), end, threads);
    // "8x" stops short of the end, "0" is below 1 and an overflowing number sets the error, so all
    // three fall through to the processor count.
    if (error == std::errc() && stop == end && threads >= 1)
      return std::min(threads, 256u);
  }
  return std::clamp(platform::processorCount(), 1u, 16u);
}

}  // namespace vetkar
