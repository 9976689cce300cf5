#include "core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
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

}  // namespace
}  // namespace vetkar
