#include "core/chunks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace vetkar {
namespace {

TEST(Chunks, RunsCoverTheListOnceInNeighbouringPieces) {
  struct Case {
    size_t count, runLength;
    unsigned threads;
    size_t runs;
  };
  const Case cases[] = {
      {0, 4, 3, 1},   {1, 4, 3, 1},    {4, 4, 3, 1},   {5, 4, 3, 2},
      {17, 4, 1, 5},  {17, 4, 8, 5},   {1000, 7, 5, 143},
      {10, 0, 2, 10},  // a length of 0 counts as 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " by " +
                 std::to_string(c.runLength) + " on " +
                 std::to_string(c.threads));
    EXPECT_EQ(runCount(c.count, c.runLength), c.runs);
    std::vector<std::atomic<int>> seen(c.count);
    std::vector<size_t> begins(c.runs, SIZE_MAX), ends(c.runs, SIZE_MAX);
    std::atomic<size_t> calls{0};
    forEachRun(
        c.count, c.runLength,
        [&](size_t run, size_t begin, size_t end) {
          ++calls;
          ASSERT_LT(run, c.runs);
          begins[run] = begin;
          ends[run] = end;
          for (size_t i = begin; i < end; ++i) ++seen[i];
        },
        c.threads);
    EXPECT_EQ(calls, c.runs);
    for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(seen[i], 1) << i;
    // Run n starts where run n - 1 ended.
    EXPECT_EQ(begins[0], 0u);
    for (size_t run = 1; run < c.runs; ++run)
      EXPECT_EQ(begins[run], ends[run - 1]) << run;
    EXPECT_EQ(ends[c.runs - 1], c.count);
  }
}

TEST(Chunks, RaisesTheErrorOfTheFirstFailingRun) {
  for (unsigned threads : {1u, 4u}) {
    try {
      forEachRun(
          100, 3,
          [](size_t run, size_t, size_t) {
            if (run % 10 == 7) throw std::runtime_error(std::to_string(run));
          },
          threads);
      ADD_FAILURE() << "no error raised on " << threads;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "7") << threads;
    }
  }
}

}  // namespace
}  // namespace vetkar
