#pragma once

// A fixed set of threads that share out numbered tasks. Loading uses it to
// read and parse files on every processor; whatever order the tasks finish
// in, each writes only its own results, so the outcome never depends on it.

#include <algorithm>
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
  // starts no thread at all. The others start when a round first has work
  // for them, so a pool that only ever sees small rounds stays small.
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned size() const { return size_; }

  // Calls task(index, worker) once for every index below `count` and
  // returns when all have returned. `worker`, below size(), tells which
  // thread runs the call, for state of its own such as a buffer. An
  // exception from a task is raised here once the others are done (the one
  // of the lowest index when several raise).
  //
  // Any thread may call it. Calls from threads outside the pool take turns,
  // one round at a time. A call from inside one of this pool's own tasks
  // runs its tasks there and then, in index order, on the calling thread
  // (under the caller's worker number): the pool's other threads may all be
  // waiting for that task to end.
  void run(size_t count, const std::function<void(size_t, unsigned)>& task);

 private:
  void work(unsigned worker, size_t seen);
  void takeTasks(unsigned worker);
  void runHere(size_t count, const std::function<void(size_t, unsigned)>& task,
               unsigned worker);

  unsigned size_;
  std::mutex turn_;  // held by the outside caller whose round runs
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

// Sorts `items` by `less` on the pool's threads: each sorts a share, then
// pairs of sorted runs are merged until one is left. Items that compare
// equal may end in any order.
template <typename T, typename Less>
void sortOnPool(WorkerPool& pool, std::vector<T>& items, Less less) {
  size_t runs = 1;
  while (runs < pool.size()) runs *= 2;
  if (runs == 1 || items.size() < 64 * runs) {
    std::sort(items.begin(), items.end(), less);
    return;
  }
  auto bound = [&](size_t run) { return items.size() * run / runs; };
  pool.run(runs, [&](size_t run, unsigned) {
    std::sort(items.begin() + bound(run), items.begin() + bound(run + 1), less);
  });
  std::vector<T> other(items.size());
  std::vector<T>* from = &items;
  std::vector<T>* to = &other;
  for (size_t width = 1; width < runs; width *= 2) {
    pool.run(runs / (2 * width), [&](size_t pair, unsigned) {
      size_t first = bound(2 * width * pair),
             middle = bound(2 * width * pair + width),
             last = bound(2 * width * (pair + 1));
      std::merge(std::make_move_iterator(from->begin() + first),
                 std::make_move_iterator(from->begin() + middle),
                 std::make_move_iterator(from->begin() + middle),
                 std::make_move_iterator(from->begin() + last),
                 to->begin() + first, less);
    });
    std::swap(from, to);
  }
  if (from != &items) items = std::move(*from);
}

// The threads loading should use: VETKAR_THREADS when it is set to a whole
// number from 1 on, else the processors this process may run on, at most 16.
unsigned loadingThreads();

}  // namespace vetkar
