#pragma once

// Work over a long list (a million relations, a hundred thousand entities)
// shared out in numbered pieces of neighbouring items. Each piece writes
// only its own results, indexed by its number, and the caller joins them in
// that order, so what comes out is what one thread walking the list would
// give.

#include <cstddef>
#include <iterator>
#include <vector>

#include "core/worker_pool.h"

namespace vetkar {

// The items of `pieces` moved into one list in piece order, made at its
// full size; each piece is let go once it is in.
template <typename Item>
std::vector<Item> joinPieces(std::vector<std::vector<Item>>& pieces) {
  size_t total = 0;
  for (const std::vector<Item>& piece : pieces) total += piece.size();
  std::vector<Item> joined;
  joined.reserve(total);
  for (std::vector<Item>& piece : pieces) {
    joined.insert(joined.end(), std::make_move_iterator(piece.begin()),
                  std::make_move_iterator(piece.end()));
    std::vector<Item>().swap(piece);
  }
  return joined;
}

// The number of pieces of at most `pieceSize` items (a size of 0 counts as
// 1) that cover `count` items; none for an empty list.
inline size_t pieceCount(size_t count, size_t pieceSize) {
  if (pieceSize == 0) pieceSize = 1;
  return (count + pieceSize - 1) / pieceSize;
}

// Calls work(piece, first, last) once for every piece of [0, count), the
// piece numbered from 0 in list order, on the pool's threads. The pieces
// depend on count and pieceSize alone, never on the threads, so results
// gathered per piece and joined in piece order are the same on any machine.
// On a pool of one thread the pieces run in order on the calling thread. An
// error raised by a piece reaches the caller once all have returned: the
// one of the lowest piece when several raise, which is the one a single
// thread would have met first.
template <typename Work>
void forEachPiece(WorkerPool& pool, size_t count, size_t pieceSize,
                  Work&& work) {
  if (pieceSize == 0) pieceSize = 1;
  // One piece is run here: waking the pool's threads for it would cost
  // more than a short list takes.
  if (count <= pieceSize) {
    if (count > 0) work(size_t{0}, size_t{0}, count);
    return;
  }
  pool.run(pieceCount(count, pieceSize), [&](size_t piece, unsigned) {
    size_t first = piece * pieceSize;
    size_t last = count - first > pieceSize ? first + pieceSize : count;
    work(piece, first, last);
  });
}

// The one pool of the process: loadingThreads() threads, made at the first
// call, each started when a round first has work for it, and kept until the
// process ends. Loading the Store and the commands after it all hand their
// work to it, so no phase starts threads of its own and memory a thread
// freed is there for the same thread's next round (an allocator keeps
// memory per thread). Its contract is WorkerPool::run's: any thread may
// hand it work, callers from outside take turns, and a task that hands it
// work runs that work itself, in order.
WorkerPool& sharedPool();

}  // namespace vetkar
