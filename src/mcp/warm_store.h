#pragma once

// The Store kept loaded between calls. It is used again only while every
// file of the data directory has the stamp it had when it was loaded, so an
// edit by hand or by another program between two calls is always read.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model.h"
#include "mcp/stamp_list.h"

namespace vetkar::mcp {

class WarmStore {
 public:
  // A file changed this recently may change again within the resolution of
  // its time stamp and keep its size, and its stamp would not show it: a
  // load that read such a file serves its own call only.
  static constexpr int64_t kSettledNanoseconds =
      int64_t{2} * 1000 * 1000 * 1000;

  WarmStore() = default;
  explicit WarmStore(int64_t settledNanoseconds)
      : settledNanoseconds_(settledNanoseconds) {}

  // The Store of `dir` as its files are now: the kept one when no file has
  // changed since it was loaded, else a new load. The caller holds the data
  // directory's lock. The Store's warnings are those of the load alone.
  Store& get(const std::string& dir);

  // Drops the kept Store, so the next get loads. For a call that wrote, or
  // failed part way: what is in memory may no longer be what is on disk.
  void forget() { store_.reset(); }

  // The warnings of the kept Store's load.
  const std::vector<std::string>& loadWarnings() const { return loadWarnings_; }

  // Whether the last get gave the kept Store rather than a new load.
  bool reused() const { return reused_; }

 private:
  std::optional<Store> store_;
  std::string dir_;
  std::vector<std::string> loadWarnings_;
  StampList stamps_;
  bool reused_ = false;
  int64_t settledNanoseconds_ = kSettledNanoseconds;
};

}  // namespace vetkar::mcp
