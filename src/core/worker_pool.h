#pragma once

// A fixed set of threads that share out numbered tasks. Loading uses it to
// read and parse files on every processor; whatever order the tasks finish
// in, each writes only its own results, so the outcome never depends on it.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vetkar {

class WorkerPool {
 public:
  // `threads` counts the calling thread, which works too: a pool of 1
  // starts no thread at all.
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned size() const { return static_cast<unsigned>(helpers_.size()) + 1; }

  // Calls task(index, worker) once for every index below `count` and
  // returns when all have returned. `worker`, below size(), tells which
  // thread runs the call, for state of its own such as a buffer. An
  // exception from a task is raised here once the others are done (the one
  // of the lowest index when several raise).
  void run(size_t count, const std::function<void(size_t, unsigned)>& task);

 private:
  void work(unsigned worker);
  void takeTasks(unsigned worker);

  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(size_t, unsigned)>* task_ = nullptr;
  size_t count_ = 0;
  std::atomic<size_t> next_{0};  // the next index to hand out
  size_t busy_ = 0;              // helpers still in the current round
  size_t round_ = 0;  // counts calls of run, to wake each helper once
  bool stopping_ = false;
  size_t failedIndex_ = 0;
  std::exception_ptr failure_;
};

// The threads loading should use: VETKAR_THREADS when it is set to a whole
// number from 1 on, else the processors this process may run on, at most 16.
unsigned loadingThreads();

}  // namespace vetkar
