#include "mcp/warm_store.h"

#include "store/store.h"

namespace vetkar::mcp {

namespace {

// The data directory's own entries, then those of entities/ (each name
// prefixed, so the two lists cannot be mistaken for each other).
std::vector<platform::FileStamp> stampsOf(const std::string& dir) {
  std::vector<platform::FileStamp> stamps = platform::directoryStamps(dir);
  std::string entities = platform::joinPath(dir, "entities");
  if (platform::isDirectory(entities)) {
    for (platform::FileStamp& stamp : platform::directoryStamps(entities)) {
      stamp.name = "entities/" + stamp.name;
      stamps.push_back(std::move(stamp));
    }
  }
  return stamps;
}

bool settled(const std::vector<platform::FileStamp>& stamps, int64_t now,
             int64_t settledNanoseconds) {
  for (const platform::FileStamp& stamp : stamps)
    if (now - stamp.modified < settledNanoseconds ||
        now - stamp.changed < settledNanoseconds)
      return false;
  return true;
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
  std::vector<platform::FileStamp> stamps = stampsOf(dir);
  if (store_ && dir == dir_ && stamps == stamps_) {
    reused_ = true;
    store_->warnings = loadWarnings_;
    return *store_;
  }
  int64_t now = platform::currentTimeNanoseconds();
  store_.reset();
  Store loaded = loadStore(dir);
  store_ = std::move(loaded);
  dir_ = dir;
  loadWarnings_ = store_->warnings;
  // An unsettled load serves this call only.
  stamps_ = settled(stamps, now, settledNanoseconds_)
                ? std::move(stamps)
                : std::vector<platform::FileStamp>{};
  if (stamps_.empty()) dir_.clear();
  return *store_;
}

}  // namespace vetkar::mcp
