#pragma once

// Work over a long list (a million relations, a hundred thousand entities)
// shared out in runs of neighbouring items. Each run writes only its own
// results, indexed by its number, and the caller joins them in that order,
// so what comes out is what one thread walking the list would give.

#include <cstddef>
#include <functional>

namespace vetkar {

// The number of runs of at most `runLength` items (at least 1) that cover
// `count` items.
size_t runCount(size_t count, size_t runLength);

// Calls work(run, begin, end) once for every run of at most `runLength`
// items of [0, count), the run numbered from 0 in list order, on `threads`
// threads (loadingThreads() when 0). With one run or one thread it all
// happens on the calling thread, in order. An error raised by a run reaches
// the caller: the one of the lowest run when several raise, which is the
// one a single thread would have met first.
void forEachRun(
    size_t count, size_t runLength,
    const std::function<void(size_t run, size_t begin, size_t end)>& work,
    unsigned threads = 0);

}  // namespace vetkar
