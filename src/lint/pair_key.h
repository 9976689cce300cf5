#pragma once

// Hash keys over views into relations, for the lint passes that must find a
// pair among a million relations without comparing each with each. The
// relations must outlive the keys unchanged.

#include <cstddef>
#include <functional>
#include <string_view>

#include "core/model.h"

namespace vetkar {

inline size_t combineHashes(size_t seed, std::string_view text) {
  return seed ^ (std::hash<std::string_view>{}(text) + 0x9e3779b97f4a7c15ULL +
                 (seed << 6) + (seed >> 2));
}

// Two ids without regard to their order: the smaller one first.
struct PairKey {
  std::string_view first, second;
  PairKey(std::string_view a, std::string_view b)
      : first(a < b ? a : b), second(a < b ? b : a) {}
  bool operator==(const PairKey&) const = default;
};

struct PairKeyHash {
  size_t operator()(const PairKey& key) const {
    return combineHashes(combineHashes(0, key.first), key.second);
  }
};

}  // namespace vetkar
