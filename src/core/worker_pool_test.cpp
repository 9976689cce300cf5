#include "core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vetkar {
namespace {

TEST(WorkerPool, RunsEveryTaskOnceOnItsOwnWorkers) {
  for (unsigned threads : {1u, 2u, 7u}) {
    WorkerPool pool(threads);
    EXPECT_EQ(pool.size(), threads);
    // Several rounds on one pool, of sizes below and above its threads.
    for (size_t count : {size_t{0}, size_t{1}, size_t{5}, size_t{1000}}) {
      std::vector<std::atomic<int>> calls(count);
      std::atomic<bool> workerInRange{true};
      pool.run(count, [&](size_t index, unsigned worker) {
        ++calls[index];
        if (worker >= threads) workerInRange = false;
      });
      for (size_t i = 0; i < count; ++i) EXPECT_EQ(calls[i], 1) << i;
      EXPECT_TRUE(workerInRange);
    }
  }
}

TEST(WorkerPool, RaisesTheFailureOfTheLowestIndexAfterAllTasks) {
  WorkerPool pool(4);
  std::atomic<size_t> ran{0};
  try {
    pool.run(200, [&](size_t index, unsigned) {
      ++ran;
      if (index % 50 == 17) throw std::runtime_error(std::to_string(index));
    });
    FAIL() << "no failure raised";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "17");
  }
  EXPECT_EQ(ran, 200u);
  // The pool is still usable.
  std::atomic<size_t> again{0};
  pool.run(10, [&](size_t, unsigned) { ++again; });
  EXPECT_EQ(again, 10u);
}

TEST(WorkerPool, AWorkerTakesPartOnlyOnceARoundHasWorkForIt) {
  // A pool sized for many threads that only ever sees small rounds runs
  // them on as many workers as they have tasks, the calling thread first.
  struct Case {
    size_t count;
    unsigned mostWorkers;
  };
  const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {40, 8}};
  WorkerPool pool(8);
  for (const Case& c : cases) {
    std::mutex mutex;
    std::set<unsigned> workers;
    std::set<std::thread::id> threads;
    pool.run(c.count, [&](size_t, unsigned worker) {
      std::lock_guard<std::mutex> lock(mutex);
      workers.insert(worker);
      threads.insert(std::this_thread::get_id());
    });
    ASSERT_FALSE(workers.empty());
    EXPECT_LT(*workers.rbegin(), c.mostWorkers) << c.count;
    EXPECT_LE(threads.size(), c.mostWorkers) << c.count;
    if (c.count == 1) {
      EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
    }
  }
}

TEST(WorkerPool, ARoundStartedInsideATaskRunsThereInOrder) {
  for (unsigned threads : {1u, 2u, 4u}) {
    WorkerPool pool(threads);
    std::vector<std::vector<size_t>> inner(16);
    std::vector<std::vector<unsigned>> innerWorkers(16);
    std::vector<std::thread::id> outerThread(16), innerThread(16);
    pool.run(16, [&](size_t outer, unsigned worker) {
      outerThread[outer] = std::this_thread::get_id();
      // Were it shared out, every thread could be waiting here for the
      // others: the round would never end.
      pool.run(5, [&](size_t index, unsigned innerWorker) {
        inner[outer].push_back(index);
        innerWorkers[outer].push_back(innerWorker == worker ? 1u : 0u);
        innerThread[outer] = std::this_thread::get_id();
      });
    });
    for (size_t outer = 0; outer < 16; ++outer) {
      EXPECT_EQ(inner[outer], (std::vector<size_t>{0, 1, 2, 3, 4}))
          << threads << " threads, task " << outer;
      EXPECT_EQ(innerWorkers[outer], std::vector<unsigned>(5, 1u));
      EXPECT_EQ(innerThread[outer], outerThread[outer]);
    }
  }
}

TEST(WorkerPool, ARoundInsideATaskRaisesItsFirstFailureAfterTheRest) {
  WorkerPool pool(3);
  std::vector<size_t> ran;
  std::string raised;
  pool.run(1, [&](size_t, unsigned) {
    try {
      pool.run(6, [&](size_t index, unsigned) {
        ran.push_back(index);
        if (index == 2 || index == 4)
          throw std::runtime_error(std::to_string(index));
      });
    } catch (const std::runtime_error& error) {
      raised = error.what();
    }
  });
  EXPECT_EQ(raised, "2");
  EXPECT_EQ(ran, (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
}

TEST(WorkerPool, CallersFromOutsideTakeTurns) {
  WorkerPool pool(4);
  // Each caller's tasks count themselves while they run: a task that finds
  // another caller's task running saw two rounds at once.
  std::atomic<int> running[2] = {0, 0};
  std::atomic<bool> overlapped{false};
  std::atomic<size_t> done[2] = {0, 0};
  auto caller = [&](int me) {
    for (int round = 0; round < 50; ++round)
      pool.run(8, [&](size_t, unsigned) {
        ++running[me];
        if (running[1 - me].load() != 0) overlapped = true;
        std::this_thread::yield();
        --running[me];
        ++done[me];
      });
  };
  std::thread other(caller, 1);
  caller(0);
  other.join();
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(done[0], 400u);
  EXPECT_EQ(done[1], 400u);
}

}  // namespace
}  // namespace vetkar
