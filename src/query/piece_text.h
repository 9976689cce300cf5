#pragma once

// A long output (a line for each of a hundred thousand entities) made on the
// pool's threads: each run of neighbouring items is measured, then written
// straight into its place in one text made once at its full size, so the
// text is what one pass over the items would append.

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/chunks.h"
#include "core/text.h"

namespace vetkar {

// Appends into a text made at its size, from a place that a run was given.
struct TextCursor {
  char* next;
  TextCursor& operator+=(std::string_view text) {
    if (!text.empty()) std::memcpy(next, text.data(), text.size());
    next += text.size();
    return *this;
  }
  TextCursor& operator+=(char c) {
    *next++ = c;
    return *this;
  }
};

// The text of write(out, first, last) over the runs of `runSize` items that
// cover [0, count), joined in run order. `write` runs twice a run, first
// with `out` a TextSize, then a TextCursor, and must append the same bytes
// both times.
template <typename Write>
std::string textOfRuns(size_t count, size_t runSize, const Write& write) {
  const size_t runs = pieceCount(count, runSize);
  std::vector<size_t> place(runs + 1, 0);
  forEachPiece(sharedPool(), count, runSize,
               [&](size_t run, size_t first, size_t last) {
                 TextSize size;
                 write(size, first, last);
                 place[run + 1] = size.bytes;
               });
  for (size_t run = 0; run < runs; ++run) place[run + 1] += place[run];
  std::string text(place[runs], '\0');
  forEachPiece(sharedPool(), count, runSize,
               [&](size_t run, size_t first, size_t last) {
                 TextCursor out{text.data() + place[run]};
                 write(out, first, last);
               });
  return text;
}

}  // namespace vetkar
