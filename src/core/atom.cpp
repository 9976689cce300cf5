#include "core/atom.h"

#include <mutex>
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
constexpr size_t kHeaderBytes = 8;  // size and hash, before the bytes

uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

// Eight bytes at a time; the same value on every run, which keeps the order
// of unordered containers of atoms the same too.
uint32_t hashBytes(std::string_view text) {
  uint64_t h = 0x9e3779b97f4a7c15ULL ^ (text.size() * 0xbf58476d1ce4e5b9ULL);
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    uint64_t word = 0;
    size_t take = left < 8 ? left : 8;
    std::memcpy(&word, p, take);
    h = (h ^ word) * 0x94d049bb133111ebULL;
    h ^= h >> 29;
    p += take;
    left -= take;
  }
  h = mix(h);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

// A slot leads straight to the bytes, so a lookup that finds its string
// touches two places in memory, the slot and the bytes, and not the list of
// all atoms between them.
struct Slot {
  const char* bytes = nullptr;  // nullptr: free
  uint32_t hash = 0;
  uint32_t id = 0;
};

struct alignas(64) Shard {
  std::mutex mutex;
  // Open addressing with linear probing, a power of two long, at most half
  // full. A slot carries the hash, so most probes for another string end
  // there.
  std::vector<Slot> slots;
  size_t used = 0;
  char* chunk = nullptr;
  size_t chunkLeft = 0;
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
    if (slot.bytes == nullptr) continue;
    size_t i = slot.hash & mask;
    while (slots[i].bytes != nullptr) i = (i + 1) & mask;
    slots[i] = slot;
  }
  shard.slots = std::move(slots);
}

// Room for `bytes` in the shard's chunks, at a multiple of four.
char* allocate(Shard& shard, size_t bytes) {
  bytes = (bytes + 3) & ~size_t{3};
  if (bytes > kChunkBytes / 4) return new char[bytes];
  if (shard.chunkLeft < bytes) {
    shard.chunk = new char[kChunkBytes];
    shard.chunkLeft = kChunkBytes;
  }
  char* at = shard.chunk;
  shard.chunk += bytes;
  shard.chunkLeft -= bytes;
  return at;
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

void makeAtom(Shard& shard, std::string_view text, Slot& slot) {
  uint32_t id = nextId.fetch_add(1, std::memory_order_relaxed);
  uint32_t hash = slot.hash;
  char* header = allocate(shard, kHeaderBytes + text.size());
  uint32_t size = static_cast<uint32_t>(text.size());
  std::memcpy(header, &size, 4);
  std::memcpy(header + 4, &hash, 4);
  std::memcpy(header + kHeaderBytes, text.data(), text.size());
  publish(id, header + kHeaderBytes);
  slot.bytes = header + kHeaderBytes;
  slot.id = id;
}

}  // namespace

uint32_t Atom::intern(std::string_view text) {
  uint32_t hash = hashBytes(text);
  Shard& shard = table().shards[hash >> (32 - kShardBits)];
  std::lock_guard<std::mutex> lock(shard.mutex);
  if ((shard.used + 1) * 2 > shard.slots.size()) grow(shard);
  size_t mask = shard.slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = shard.slots[i];
    if (slot.bytes == nullptr) {
      slot.hash = hash;
      makeAtom(shard, text, slot);
      ++shard.used;
      return slot.id;
    }
    if (slot.hash == hash && sizeOf(slot.bytes) == text.size() &&
        std::memcmp(slot.bytes, text.data(), text.size()) == 0)
      return slot.id;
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
