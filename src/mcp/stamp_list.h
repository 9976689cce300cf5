#pragma once

// The stamps of a data directory's files as the warm Store keeps them
// between calls: every name in one block of text and the numbers in one
// array. A list of FileStamp costs about a hundred bytes a file in small
// allocations; this costs about sixty in two, so at 100,000 files what the
// server remembers beside its Store shrinks from tens of megabytes to a few,
// and taking the stamps again for a call allocates next to nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vetkar::mcp {

class StampList {
 public:
  // Adds an entry of the directory itself, or of entities/ when
  // `inEntities`; all of the former come first.
  void add(const platform::FileStamp& stamp, bool inEntities);

  // Room for as many entries and name bytes as `other` has, so that a list
  // taken again for an unchanged directory is never moved while it grows.
  void reserveLike(const StampList& other);

  // The number of entries of both parts.
  size_t size() const { return numbers_.size() / kNumbersPerStamp; }

  // Whether every entry was last modified and changed at least
  // `nanoseconds` before `now`.
  bool settledAt(int64_t now, int64_t nanoseconds) const;

  // The same entries in the same order with the same stamps; an entry of
  // the directory itself never equals one of entities/.
  bool operator==(const StampList&) const = default;

 private:
  static constexpr size_t kNumbersPerStamp = 5;

  // Each name followed by a NUL, which no file name holds, so the names of
  // two lists are equal only when every name is.
  std::string names_;
  std::vector<uint64_t> numbers_;  // size, modified, changed, device, index
  size_t topCount_ = 0;
};

}  // namespace vetkar::mcp
