#include "core/atom.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <thread>
#include <vector>

namespace vetkar {

namespace atom_table {
constinit std::atomic<const char**> blocks[size_t{1} << (32 - kBlockBits)] = {};
}  // namespace atom_table

namespace {

// Atoms are spread over shards by the top bits of their hash, each with its
// own lock, so threads that load different parts of a directory at once
// seldom wait for each other.
constexpr unsigned kShardBits = 6;
// Bytes are copied into chunks of this size; a string longer than a quarter
// of it gets an allocation of its own, so a chunk wastes little at its end.
constexpr size_t kChunkBytes = size_t{64} << 10;
// Before the bytes: the atom's number, the size and the hash.
constexpr size_t kHeaderBytes = 12;
// A string's place in its shard: the chunk, then the offset in it in units
// of four bytes.
constexpr unsigned kOffsetBits = 14;
static_assert((size_t{1} << kOffsetBits) * 4 == kChunkBytes);

uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

uint64_t load64(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

uint64_t load32(const char* p) {
  uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The first `take` (1 to 7) bytes at p as a little-endian number, the rest
// zero, read in at most three loads that stay inside them: a copy of a
// length known only at run time costs a call.
uint64_t loadTail(const char* p, size_t take) {
  if constexpr (std::endian::native != std::endian::little) {
    uint64_t word = 0;
    std::memcpy(&word, p, take);
    return word;
  }
  if (take >= 4) return load32(p) | (load32(p + take - 4) << (8 * (take - 4)));
  auto byte = [p](size_t at) {
    return uint64_t{static_cast<unsigned char>(p[at])};
  };
  return byte(0) | (byte(take / 2) << (8 * (take / 2))) |
         (byte(take - 1) << (8 * (take - 1)));
}

// Eight bytes at a time; the same value on every run, which keeps the order
// of unordered containers of atoms the same too.
uint32_t hashBytes(std::string_view text) {
  uint64_t h = 0x9e3779b97f4a7c15ULL ^ (text.size() * 0xbf58476d1ce4e5b9ULL);
  const char* p = text.data();
  size_t left = text.size();
  auto step = [&h](uint64_t word) {
    h = (h ^ word) * 0x94d049bb133111ebULL;
    h ^= h >> 29;
  };
  for (; left >= 8; left -= 8, p += 8) step(load64(p));
  if (left > 0) step(loadTail(p, left));
  h = mix(h);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

// A slot leads to the bytes through the shard's short list of chunks, which
// stays in the cache: a lookup that finds its string touches two places in
// memory, the slot and the bytes.
struct Slot {
  uint32_t hash = 0;
  uint32_t place = 0;  // the place plus one; 0: free
};

// A shard's lock is held for a few dozen instructions at a time, once for
// every string looked up: the calls a std::mutex makes to take and give it
// back cost more than that work. A thread that finds it taken spins a
// little, then yields, so a holder that lost its core gets it back.
class ShardLock {
 public:
  void lock() {
    while (taken_.exchange(true, std::memory_order_acquire))
      for (int spins = 0; taken_.load(std::memory_order_relaxed); ++spins)
        if (spins >= 64) std::this_thread::yield();
  }
  void unlock() { taken_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> taken_{false};
};

struct alignas(64) Shard {
  ShardLock mutex;
  // Open addressing with linear probing, a power of two long, at most
  // three quarters full. A slot carries the hash, so most probes for another
  // string end there.
  std::vector<Slot> slots;
  size_t used = 0;
  // Where the slots are, for fetching a slot ahead of a lookup without the
  // lock: a stale value only fetches the wrong memory, which never faults.
  std::atomic<const Slot*> slotsAhead{nullptr};
  std::atomic<size_t> maskAhead{0};
  // Chunks, and strings too long for one, in the order they were made.
  std::vector<char*> chunks;
  uint32_t chunk = 0;  // the one being filled
  size_t chunkUsed = kChunkBytes;

  const char* header(uint32_t place) const {
    return chunks[place >> kOffsetBits] +
           (place & ((uint32_t{1} << kOffsetBits) - 1)) * 4;
  }
};

struct Table {
  Shard shards[size_t{1} << kShardBits];
};

// Never freed: an atom's view must outlive every object that holds one,
// static ones included.
Table& table() {
  static Table* const instance = new Table;
  return *instance;
}

constinit std::atomic<uint32_t> nextId{1};

void grow(Shard& shard) {
  size_t size = shard.slots.empty() ? 64 : shard.slots.size() * 2;
  std::vector<Slot> slots(size);
  size_t mask = size - 1;
  for (const Slot& slot : shard.slots) {
    if (slot.place == 0) continue;
    size_t i = slot.hash & mask;
    while (slots[i].place != 0) i = (i + 1) & mask;
    slots[i] = slot;
  }
  shard.slots = std::move(slots);
  shard.slotsAhead.store(shard.slots.data(), std::memory_order_relaxed);
  shard.maskAhead.store(mask, std::memory_order_relaxed);
}

// Room for `bytes` in the shard's chunks, at a multiple of four; returns
// its place.
uint32_t allocate(Shard& shard, size_t bytes) {
  bytes = (bytes + 3) & ~size_t{3};
  if (bytes > kChunkBytes / 4) {
    shard.chunks.push_back(new char[bytes]);
    return static_cast<uint32_t>(shard.chunks.size() - 1) << kOffsetBits;
  }
  if (kChunkBytes - shard.chunkUsed < bytes) {
    shard.chunks.push_back(new char[kChunkBytes]);
    shard.chunk = static_cast<uint32_t>(shard.chunks.size() - 1);
    shard.chunkUsed = 0;
  }
  uint32_t place =
      (shard.chunk << kOffsetBits) | static_cast<uint32_t>(shard.chunkUsed / 4);
  shard.chunkUsed += bytes;
  return place;
}

void publish(uint32_t id, const char* bytes) {
  using namespace atom_table;
  std::atomic<const char**>& entry = blocks[id >> kBlockBits];
  const char** block = entry.load(std::memory_order_acquire);
  if (block == nullptr) {
    // Two threads may both reach a new block; one allocation wins.
    const char** made = new const char*[size_t{kBlockMask} + 1];
    if (entry.compare_exchange_strong(block, made, std::memory_order_acq_rel))
      block = made;
    else
      delete[] made;
  }
  block[id & kBlockMask] = bytes;
}

uint32_t makeAtom(Shard& shard, std::string_view text, Slot& slot) {
  uint32_t id = nextId.fetch_add(1, std::memory_order_relaxed);
  uint32_t place = allocate(shard, kHeaderBytes + text.size());
  char* header = const_cast<char*>(shard.header(place));
  uint32_t size = static_cast<uint32_t>(text.size());
  std::memcpy(header, &id, 4);
  std::memcpy(header + 4, &size, 4);
  std::memcpy(header + 8, &slot.hash, 4);
  std::memcpy(header + kHeaderBytes, text.data(), text.size());
  publish(id, header + kHeaderBytes);
  slot.place = place + 1;
  return id;
}

Shard& shardOf(Table& table, uint32_t hash) {
  return table.shards[hash >> (32 - kShardBits)];
}

Shard& shardOf(uint32_t hash) { return shardOf(table(), hash); }

uint32_t storedSize(const char* header) {
  uint32_t size;
  std::memcpy(&size, header + 4, sizeof size);
  return size;
}

uint32_t storedId(const char* header) {
  uint32_t id;
  std::memcpy(&id, header, sizeof id);
  return id;
}

bool holds(const char* header, std::string_view text) {
  return storedSize(header) == text.size() &&
         std::memcmp(header + kHeaderBytes, text.data(), text.size()) == 0;
}

// With the shard's lock held: the number of the text's atom, made when it
// is missing. With `firstMatch`, the first slot whose hash matches is not
// compared but its header handed back (and 0 returned), for the caller to
// compare once the header is in the cache; a text that is made is always
// handed back as its number.
uint32_t findOrMake(Shard& shard, uint32_t hash, std::string_view text,
                    const char** firstMatch) {
  if ((shard.used + 1) * 4 > shard.slots.size() * 3) grow(shard);
  size_t mask = shard.slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = shard.slots[i];
    if (slot.place == 0) {
      slot.hash = hash;
      ++shard.used;
      return makeAtom(shard, text, slot);
    }
    if (slot.hash != hash) continue;
    const char* header = shard.header(slot.place - 1);
    if (firstMatch != nullptr) {
      *firstMatch = header;
      return 0;
    }
    if (holds(header, text)) return storedId(header);
  }
}

}  // namespace

uint32_t Atom::intern(std::string_view text) {
  uint32_t hash = hashBytes(text);
  Shard& shard = shardOf(hash);
  std::lock_guard<ShardLock> lock(shard.mutex);
  return findOrMake(shard, hash, text, nullptr);
}

void Atom::makeMany(std::span<const std::string_view> texts,
                    std::span<Atom> atoms) {
  // A group's slots are fetched together, then its headers: each lookup
  // waits for memory about once per group instead of twice per string.
  constexpr size_t kGroup = 16;
  uint32_t hashes[kGroup];
  const char* headers[kGroup];
  // Once, not for every string: the table is made on first use.
  Table& shards = table();
  for (size_t first = 0; first < texts.size(); first += kGroup) {
    size_t count = std::min(kGroup, texts.size() - first);
    std::span<const std::string_view> group = texts.subspan(first, count);
    for (size_t k = 0; k < count; ++k) {
      hashes[k] = hashBytes(group[k]);
      const Shard& shard = shardOf(shards, hashes[k]);
      const Slot* slots = shard.slotsAhead.load(std::memory_order_relaxed);
      size_t mask = shard.maskAhead.load(std::memory_order_relaxed);
      if (slots != nullptr) __builtin_prefetch(slots + (hashes[k] & mask));
    }
    for (size_t k = 0; k < count; ++k) {
      headers[k] = nullptr;
      Atom& atom = atoms[first + k];
      if (group[k].empty()) {
        atom.id_ = 0;
        continue;
      }
      Shard& shard = shardOf(shards, hashes[k]);
      std::lock_guard<ShardLock> lock(shard.mutex);
      atom.id_ = findOrMake(shard, hashes[k], group[k], &headers[k]);
      if (headers[k] != nullptr) __builtin_prefetch(headers[k]);
    }
    // A header never changes once its slot is filled, and the lock taken
    // above made its bytes visible here.
    for (size_t k = 0; k < count; ++k) {
      if (headers[k] == nullptr) continue;
      Atom& atom = atoms[first + k];
      // Another string with the same hash: rare enough for the slow way.
      atom.id_ =
          holds(headers[k], group[k]) ? storedId(headers[k]) : intern(group[k]);
    }
  }
}

size_t Atom::hash() const {
  if (id_ == 0) {
    static const uint32_t empty = hashBytes({});
    return empty;
  }
  uint32_t hash;
  std::memcpy(&hash, bytesOf(id_) - 4, sizeof hash);
  return hash;
}

size_t Atom::count() { return nextId.load(std::memory_order_acquire); }

}  // namespace vetkar
