#include "mcp/warm_store.h"

#include "store/store.h"

namespace vetkar::mcp {

namespace {

// The data directory's own entries, then those of entities/, room made for
// as many as `kept` has.
StampList stampsOf(const std::string& dir, const StampList& kept) {
  StampList stamps;
  stamps.reserveLike(kept);
  platform::forEachStamp(
      dir, [&](const platform::FileStamp& stamp) { stamps.add(stamp, false); });
  std::string entities = platform::joinPath(dir, "entities");
  if (platform::isDirectory(entities))
    platform::forEachStamp(entities, [&](const platform::FileStamp& stamp) {
      stamps.add(stamp, true);
    });
  return stamps;
}

}  // namespace

Store& WarmStore::get(const std::string& dir) {
  reused_ = false;
  if (!platform::isDirectory(dir)) {
    // loadStore reports it as the command line does.
    store_.reset();
    store_ = loadStore(dir);
    return *store_;
  }
  // Taken before the load, so a change made while it reads is seen by the
  // next call.
  StampList stamps = stampsOf(dir, stamps_);
  if (store_ && dir == dir_ && stamps == stamps_) {
    reused_ = true;
    store_->warnings = loadWarnings_;
    return *store_;
  }
  int64_t now = platform::currentTimeNanoseconds();
  // An unsettled load serves this call only.
  if (!stamps.settledAt(now, settledNanoseconds_)) stamps = StampList();
  // What the old Store and its stamps hold is let go before the load, when
  // memory peaks.
  stamps_ = StampList();
  platform::freeAndReturnMemory([&] { store_.reset(); });
  Store loaded = loadStore(dir);
  store_ = std::move(loaded);
  dir_ = dir;
  loadWarnings_ = store_->warnings;
  stamps_ = std::move(stamps);
  if (stamps_.size() == 0) dir_.clear();
  return *store_;
}

}  // namespace vetkar::mcp
