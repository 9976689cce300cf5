/*
 * Checks that cutting a list into pieces covers it exactly once on pools of several sizes, that
 * the lowest failing piece decides which error is raised, and that the shared pool is a single,
 * working one. Pieces record what they did in vectors sized beforehand or in atomic counters. The
 * totals are compared only after forEachPiece has returned, when no piece is still writing.
 */
#include "core/chunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace vetkar {
namespace {

TEST(Chunks, PiecesCoverTheListOnceInNeighbouringRuns) {
  struct Case {
    size_t count, pieceSize;
    unsigned threads;
    size_t pieces;
  };
  // For 1000 items by 7, (1000 + 6) / 7 gives 143 pieces, the last starting at 994 with 6 items.
  const Case cases[] = {
      {0, 4, 3, 0},   {1, 4, 3, 1},  {4, 4, 3, 1},      {5, 4, 3, 2},
      {17, 4, 1, 5},  {17, 4, 8, 5}, {1000, 7, 5, 143}, {0, 8, 3, 0},
      {7, 8, 3, 1},   {8, 8, 3, 1},  {9, 8, 3, 2},      {100, 8, 3, 13},
      {10, 0, 2, 10},  // a size of 0 counts as 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " by " +
                 std::to_string(c.pieceSize) + " on " +
                 std::to_string(c.threads));
    EXPECT_EQ(pieceCount(c.count, c.pieceSize), c.pieces);
    WorkerPool pool(c.threads);
    // Atomic, so that an item wrongly given to two pieces at once would count as 2 instead of
    // being a data race.
    std::vector<std::atomic<int>> seen(c.count);
    std::vector<size_t> pieceOf(c.count, SIZE_MAX);
    std::vector<size_t> firsts(c.pieces, SIZE_MAX), lasts(c.pieces, SIZE_MAX);
    std::atomic<size_t> calls{0};
    forEachPiece(pool, c.count, c.pieceSize,
                 [&](size_t piece, size_t first, size_t last) {
                   ++calls;
                   // A failure returns from this lambda alone, before the number could index past
                   // firsts and lasts.
                   ASSERT_LT(piece, c.pieces);
                   firsts[piece] = first;
                   lasts[piece] = last;
                   for (size_t i = first; i < last; ++i) {
                     ++seen[i];
                     pieceOf[i] = piece;
                   }
                 });
    EXPECT_EQ(calls, c.pieces);
    size_t size = c.pieceSize == 0 ? 1 : c.pieceSize;
    for (size_t i = 0; i < c.count; ++i) {
      EXPECT_EQ(seen[i], 1) << i;
      // The pieces follow from the count and the size, never the threads.
      EXPECT_EQ(pieceOf[i], i / size) << i;
    }
    // Piece n starts where piece n - 1 ended.
    if (c.pieces == 0) continue;
    // At least one piece exists here, so c.pieces - 1 cannot wrap.
    EXPECT_EQ(firsts[0], 0u);
    for (size_t piece = 1; piece < c.pieces; ++piece)
      EXPECT_EQ(firsts[piece], lasts[piece - 1]) << piece;
    EXPECT_EQ(lasts[c.pieces - 1], c.count);
  }
}

TEST(Chunks, RaisesTheErrorOfTheFirstFailingPiece) {
  for (unsigned threads : {1u, 4u}) {
    WorkerPool pool(threads);
    try {
      forEachPiece(pool, 100, 3, [](size_t piece, size_t, size_t) {
        // Of the 34 pieces, 7, 17 and 27 throw; whichever fails first in time, 7 must win.
        if (piece % 10 == 7) throw std::runtime_error(std::to_string(piece));
      });
      ADD_FAILURE() << "no error raised on " << threads;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "7") << threads;
    }
    // The pool takes work again after a failure.
    std::atomic<size_t> covered{0};
    forEachPiece(pool, 50, 4, [&](size_t, size_t first, size_t last) {
      covered += last - first;
    });
    EXPECT_EQ(covered, 50u) << threads;
  }
}

TEST(Chunks, TheSharedPoolIsOneAndWorks) {
  WorkerPool& pool = sharedPool();
  EXPECT_EQ(&pool, &sharedPool());
  EXPECT_EQ(pool.size(), loadingThreads());
  // Plain ints are enough, as the 16 pieces share no item.
  std::vector<int> seen(1000, 0);
  forEachPiece(pool, seen.size(), 64, [&](size_t, size_t first, size_t last) {
    for (size_t i = first; i < last; ++i) ++seen[i];
  });
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 1000);
}

}  // namespace
}  // namespace vetkar
