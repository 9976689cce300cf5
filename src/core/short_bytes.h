#pragma once

// Loads and comparisons of short byte strings (ids, verbs, the fields of a
// relations line, file names) done in line: a call to the library for each,
// millions of times a load, costs more than the comparison itself.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vetkar {

inline uint64_t load64(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

inline uint32_t load32(const char* p) {
  uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Whether the `size` bytes at x and at y are the same: eight at a time, and
// the last few in one load that overlaps the ones before.
[[gnu::always_inline]] inline bool sameShortBytes(const char* x, const char* y,
                                                  size_t size) {
  if (size >= 8) {
    for (size_t at = 0; at + 8 < size; at += 8)
      if (load64(x + at) != load64(y + at)) return false;
    return load64(x + size - 8) == load64(y + size - 8);
  }
  if (size >= 4)
    return load32(x) == load32(y) &&
           load32(x + size - 4) == load32(y + size - 4);
  for (size_t at = 0; at < size; ++at)
    if (x[at] != y[at]) return false;
  return true;
}

// Bytes [from, from + 8) of `text` as one number, the first the highest and
// bytes past its end as zero: numbers that order as the bytes do, and a
// text that another begins orders first, as compareBytes orders them.
inline uint64_t bigEndianWord(std::string_view text, size_t from) {
  uint64_t number = 0;
  for (size_t k = from; k < from + 8; ++k)
    number = number << 8 |
             (k < text.size() ? static_cast<unsigned char>(text[k]) : 0u);
  return number;
}

}  // namespace vetkar
