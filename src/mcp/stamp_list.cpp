/*
 * Packs each stamp as five consecutive numbers plus a name in a shared block, so settledAt can
 * step through the times without touching the names.
 */
#include "mcp/stamp_list.h"

namespace vetkar::mcp {

void StampList::add(const platform::FileStamp& stamp, bool inEntities) {
  if (!inEntities) ++topCount_;
  names_ += stamp.name;
  names_ += '\0';
  numbers_.push_back(stamp.size);
  numbers_.push_back(static_cast<uint64_t>(stamp.modified));
  numbers_.push_back(static_cast<uint64_t>(stamp.changed));
  numbers_.push_back(stamp.device);
  numbers_.push_back(stamp.index);
}

void StampList::reserveLike(const StampList& other) {
  names_.reserve(other.names_.size());
  numbers_.reserve(other.numbers_.size());
}

bool StampList::settledAt(int64_t now, int64_t nanoseconds) const {
  for (size_t at = 0; at < numbers_.size(); at += kNumbersPerStamp) {
    int64_t modified = static_cast<int64_t>(numbers_[at + 1]);
    int64_t changed = static_cast<int64_t>(numbers_[at + 2]);
    // Exactly `nanoseconds` old passes; a time later than `now` gives a negative age and fails,
    // even against 0.
    if (now - modified < nanoseconds || now - changed < nanoseconds)
      return false;
  }
  return true;
}

}  // namespace vetkar::mcp
