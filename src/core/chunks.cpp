#include "core/chunks.h"

#include <algorithm>

#include "core/worker_pool.h"

namespace vetkar {

size_t runCount(size_t count, size_t runLength) {
  runLength = std::max<size_t>(runLength, 1);
  return std::max<size_t>((count + runLength - 1) / runLength, 1);
}

void forEachRun(size_t count, size_t runLength,
                const std::function<void(size_t, size_t, size_t)>& work,
                unsigned threads) {
  runLength = std::max<size_t>(runLength, 1);
  const size_t runs = runCount(count, runLength);
  auto one = [&](size_t run) {
    size_t begin = run * runLength;
    work(run, std::min(begin, count), std::min(begin + runLength, count));
  };
  if (threads == 0) threads = loadingThreads();
  threads = static_cast<unsigned>(std::min<size_t>(threads, runs));
  if (threads <= 1) {
    for (size_t run = 0; run < runs; ++run) one(run);
    return;
  }
  WorkerPool pool(threads);
  pool.run(runs, [&](size_t run, unsigned) { one(run); });
}

}  // namespace vetkar
