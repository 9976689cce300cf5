#pragma once

// Work over a long list (a million relations, a hundred thousand entities)
// shared out in numbered pieces of neighbouring items. Each piece writes
// only its own results, indexed by its number, and the caller joins them in
// that order, so what comes out is what one thread walking the list would
// give.

#include <cstddef>

#include "core/worker_pool.h"

namespace vetkar {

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
  pool.run(pieceCount(count, pieceSize), [&](size_t piece, unsigned) {
    size_t first = piece * pieceSize;
    size_t last = count - first > pieceSize ? first + pieceSize : count;
    work(piece, first, last);
  });
}

// The pool the commands share out their work on: loadingThreads() threads,
// started at the first call and kept until the process ends. Only one
// caller at a time may hand it work, and never from inside one of its own
// tasks.
WorkerPool& sharedPool();

}  // namespace vetkar
