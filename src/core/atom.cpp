#include "core/atom.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "core/short_bytes.h"
#include "platform/platform.h"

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

// The first `take` (1 to 7) bytes at p as a little-endian number, the rest
// zero, read in at most three loads that stay inside them: a copy of a
// length known only at run time costs a call.
uint64_t loadTail(const char* p, size_t take) {
  if constexpr (std::endian::native != std::endian::little) {
    uint64_t word = 0;
    std::memcpy(&word, p, take);
    return word;
  }
  if (take >= 4)
    return uint64_t{load32(p)} |
           (uint64_t{load32(p + take - 4)} << (8 * (take - 4)));
  auto byte = [p](size_t at) {
    return uint64_t{static_cast<unsigned char>(p[at])};
  };
  return byte(0) | (byte(take / 2) << (8 * (take / 2))) |
         (byte(take - 1) << (8 * (take - 1)));
}

// Eight bytes at a time; the same value on every run, which keeps the order
// of unordered containers of atoms the same too. Inlined where many strings
// are hashed in a row.
[[gnu::always_inline]] inline uint32_t hashBytes(std::string_view text) {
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

// A slot leads to the bytes through the short list of chunks, which
// stays in the cache: a lookup that finds its string touches two places in
// memory, the slot and the bytes. Both fields are written under the shard's
// lock, the hash first, and read without it: a slot whose place reads as
// set holds its string for good.
struct Slot {
  std::atomic<uint32_t> hash{0};
  std::atomic<uint32_t> place{0};  // the place plus one; 0: free
};

// One size of a shard's slots. A table that grows is copied into a new one
// and the old one kept, never freed: a lookup without the lock may still be
// reading it, and finds there whatever was made before the copy (a string
// made since is looked for again under the lock).
struct Slots {
  Slot* at;
  size_t mask;
  const Slots* older;  // the one it replaced, kept
};

// A shard's lock is held for a few dozen instructions at a time, once for
// every string made: the calls a std::mutex makes to take and give it back
// cost more than that work. A thread that finds it taken spins a little,
// then yields, so a holder that lost its core gets it back.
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

// Every shard's chunks by number, in pages that are added and never move,
// so that a lookup without a lock finds a chunk while another is added. One
// list for all shards: a page for each of them would be most of what a small
// table holds.
constexpr unsigned kChunkPageBits = 10;
constexpr uint32_t kChunkPageMask = (uint32_t{1} << kChunkPageBits) - 1;
constexpr size_t kChunkPages = size_t{1} << (32 - kOffsetBits - kChunkPageBits);
struct ChunkPage {
  std::atomic<const char*> chunks[size_t{1} << kChunkPageBits] = {};
};
constinit std::atomic<ChunkPage*> chunkPages[kChunkPages] = {};
constinit std::atomic<uint32_t> chunkCount{0};

const char* chunkAt(uint32_t number) {
  const ChunkPage& page =
      *chunkPages[number >> kChunkPageBits].load(std::memory_order_acquire);
  return page.chunks[number & kChunkPageMask].load(std::memory_order_acquire);
}

struct alignas(64) Shard {
  // Read by every lookup and written only when the table grows: kept off
  // the line of the lock and of the counts that each string made changes,
  // which would otherwise move between the processors at every lookup.
  std::atomic<const Slots*> slots{nullptr};

  // Only the holder of the lock reads and writes these.
  alignas(64) ShardLock mutex;
  size_t used = 0;
  // The chunks being filled: one for the strings looked up again and
  // again, one for those seldom looked up after they are made.
  uint32_t chunk[2] = {0, 0};
  size_t chunkUsed[2] = {kChunkBytes, kChunkBytes};

  const char* header(uint32_t place) const {
    return chunkAt(place >> kOffsetBits) +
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

// Where the shards' chunks and slots come from, aligned to a cache line.
// Nothing it hands out is ever given back.
char* tableBytes(size_t bytes) {
  bytes = (bytes + 63) & ~size_t{63};
  return static_cast<char*>(::operator new (bytes, std::align_val_t{64}));
}

const Slots* newSlots(size_t size, const Slots* older) {
  Slot* at = reinterpret_cast<Slot*>(tableBytes(size * sizeof(Slot)));
  for (size_t i = 0; i < size; ++i) new (at + i) Slot;
  return new Slots{at, size - 1, older};
}

// With the shard's lock held.
void grow(Shard& shard) {
  const Slots* old = shard.slots.load(std::memory_order_relaxed);
  size_t size = old == nullptr ? 64 : 2 * (old->mask + 1);
  const Slots* slots = newSlots(size, old);
  if (old != nullptr)
    for (size_t k = 0; k <= old->mask; ++k) {
      const Slot& slot = old->at[k];
      uint32_t place = slot.place.load(std::memory_order_relaxed);
      if (place == 0) continue;
      uint32_t hash = slot.hash.load(std::memory_order_relaxed);
      size_t i = hash & slots->mask;
      while (slots->at[i].place.load(std::memory_order_relaxed) != 0)
        i = (i + 1) & slots->mask;
      slots->at[i].hash.store(hash, std::memory_order_relaxed);
      slots->at[i].place.store(place, std::memory_order_relaxed);
    }
  // Released: a lookup that reads the new table sees every slot copied.
  shard.slots.store(slots, std::memory_order_release);
}

// A new chunk of `bytes`; returns its number.
uint32_t addChunk(size_t bytes) {
  uint32_t number = chunkCount.fetch_add(1, std::memory_order_relaxed);
  // Beyond what a place can say: sixteen gigabytes of strings, or a quarter
  // of a million long ones.
  if ((size_t{number} >> kChunkPageBits) >= kChunkPages) throw std::bad_alloc();
  std::atomic<ChunkPage*>& entry = chunkPages[number >> kChunkPageBits];
  ChunkPage* page = entry.load(std::memory_order_acquire);
  if (page == nullptr) {
    // Two shards may both reach a new page; one allocation wins.
    ChunkPage* made = new ChunkPage;
    if (entry.compare_exchange_strong(page, made, std::memory_order_acq_rel))
      page = made;
    else
      delete made;
  }
  const char* chunk =
      bytes > kChunkBytes / 4 ? new char[bytes] : tableBytes(kChunkBytes);
  page->chunks[number & kChunkPageMask].store(chunk, std::memory_order_release);
  return number;
}

// Room for `bytes` in the shard's chunks of that use, at a multiple of
// four; returns its place.
uint32_t allocate(Shard& shard, size_t bytes, AtomUse use) {
  bytes = (bytes + 3) & ~size_t{3};
  if (bytes > kChunkBytes / 4) return addChunk(bytes) << kOffsetBits;
  size_t k = use == AtomUse::seldom ? 1 : 0;
  if (kChunkBytes - shard.chunkUsed[k] < bytes) {
    shard.chunk[k] = addChunk(kChunkBytes);
    shard.chunkUsed[k] = 0;
  }
  uint32_t place = (shard.chunk[k] << kOffsetBits) |
                   static_cast<uint32_t>(shard.chunkUsed[k] / 4);
  shard.chunkUsed[k] += bytes;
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

uint32_t makeAtom(Shard& shard, std::string_view text, uint32_t hash,
                  Slot& slot, AtomUse use) {
  uint32_t id = nextId.fetch_add(1, std::memory_order_relaxed);
  uint32_t place = allocate(shard, kHeaderBytes + text.size(), use);
  char* header = const_cast<char*>(shard.header(place));
  uint32_t size = static_cast<uint32_t>(text.size());
  std::memcpy(header, &id, 4);
  std::memcpy(header + 4, &size, 4);
  std::memcpy(header + 8, &hash, 4);
  std::memcpy(header + kHeaderBytes, text.data(), text.size());
  publish(id, header + kHeaderBytes);
  slot.hash.store(hash, std::memory_order_relaxed);
  // Released: a lookup that sees the place sees the bytes and the hash.
  slot.place.store(place + 1, std::memory_order_release);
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

[[gnu::always_inline]] inline bool holds(const char* header,
                                         std::string_view text) {
  return storedSize(header) == text.size() &&
         sameShortBytes(header + kHeaderBytes, text.data(), text.size());
}

// Without the lock: the number of the text's atom when the table holds it,
// else 0. Starting at slot `from` of `slots` (the home of the hash, or a
// later one of the same run).
uint32_t findMade(const Shard& shard, const Slots& slots, size_t from,
                  uint32_t hash, std::string_view text) {
  for (size_t i = from;; i = (i + 1) & slots.mask) {
    const Slot& slot = slots.at[i];
    uint32_t place = slot.place.load(std::memory_order_acquire);
    if (place == 0) return 0;
    if (slot.hash.load(std::memory_order_relaxed) != hash) continue;
    const char* header = shard.header(place - 1);
    if (holds(header, text)) return storedId(header);
  }
}

// With the shard's lock held: the number of the text's atom, made when it
// is missing.
uint32_t findOrMake(Shard& shard, uint32_t hash, std::string_view text,
                    AtomUse use) {
  const Slots* slots = shard.slots.load(std::memory_order_relaxed);
  if (slots == nullptr || (shard.used + 1) * 4 > (slots->mask + 1) * 3) {
    grow(shard);
    slots = shard.slots.load(std::memory_order_relaxed);
  }
  for (size_t i = hash & slots->mask;; i = (i + 1) & slots->mask) {
    Slot& slot = slots->at[i];
    uint32_t place = slot.place.load(std::memory_order_relaxed);
    if (place == 0) {
      ++shard.used;
      return makeAtom(shard, text, hash, slot, use);
    }
    if (slot.hash.load(std::memory_order_relaxed) != hash) continue;
    const char* header = shard.header(place - 1);
    if (holds(header, text)) return storedId(header);
  }
}

uint32_t makeLocked(Shard& shard, uint32_t hash, std::string_view text,
                    AtomUse use) {
  std::lock_guard<ShardLock> lock(shard.mutex);
  return findOrMake(shard, hash, text, use);
}

}  // namespace

uint32_t Atom::intern(std::string_view text) {
  uint32_t hash = hashBytes(text);
  Shard& shard = shardOf(hash);
  const Slots* slots = shard.slots.load(std::memory_order_acquire);
  if (slots != nullptr) {
    uint32_t id = findMade(shard, *slots, hash & slots->mask, hash, text);
    if (id != 0) return id;
  }
  return makeLocked(shard, hash, text, AtomUse::often);
}

void Atom::makeMany(std::span<const std::string_view> texts,
                    std::span<Atom> atoms, AtomUse use) {
  // Three steps a string, each some strings behind the one before, so that
  // what a step needs from memory was asked for while the strings between
  // were handled: the hash and a fetch of its slot; the first slot of the
  // same hash, most often the string's own, and a fetch of its bytes; the
  // comparison. Only a string not yet in the table takes its shard's lock.
  // The steps are taken last first, so that the first one's record, in a
  // ring as long as the distance from the first to the last, is free.
  constexpr size_t kAhead = 8;
  constexpr size_t kRing = 2 * kAhead;
  struct Step {
    uint32_t hash;
    Shard* shard;
    const Slots* slots;
    size_t slot;         // where the comparison starts
    const char* header;  // the first one of the same hash, if any
  };
  Step steps[kRing];
  Table& shards = table();
  size_t count = texts.size();
  for (size_t at = 0; at < count + 2 * kAhead; ++at) {
    if (at >= 2 * kAhead) {
      size_t k = at - 2 * kAhead;
      const Step& step = steps[k % kRing];
      std::string_view text = texts[k];
      Atom& atom = atoms[k];
      if (text.empty()) {
        atom.id_ = 0;
      } else if (step.header != nullptr && holds(step.header, text)) {
        atom.id_ = storedId(step.header);
      } else {
        // Not in the table when it was looked at, or another string of the
        // same hash first: the whole way, from where the look ended.
        uint32_t id = 0;
        if (step.header != nullptr)
          id = findMade(*step.shard, *step.slots,
                        (step.slot + 1) & step.slots->mask, step.hash, text);
        atom.id_ = id != 0 ? id : makeLocked(*step.shard, step.hash, text, use);
      }
    }
    if (at >= kAhead && at - kAhead < count) {
      size_t k = at - kAhead;
      Step& step = steps[k % kRing];
      if (step.slots != nullptr && !texts[k].empty()) {
        const Slots& slots = *step.slots;
        for (size_t i = step.slot;; i = (i + 1) & slots.mask) {
          const Slot& slot = slots.at[i];
          uint32_t place = slot.place.load(std::memory_order_acquire);
          if (place == 0) break;
          if (slot.hash.load(std::memory_order_relaxed) != step.hash) continue;
          step.slot = i;
          step.header = step.shard->header(place - 1);
          // Most strings' bytes end in the cache line after the one their
          // header starts in: both are asked for, or the comparison waits
          // for the second.
          __builtin_prefetch(step.header);
          __builtin_prefetch(step.header + kHeaderBytes + texts[k].size() - 1);
          break;
        }
      }
    }
    if (at < count) {
      Step& step = steps[at % kRing];
      std::string_view text = texts[at];
      step.hash = hashBytes(text);
      step.shard = &shardOf(shards, step.hash);
      step.slots = step.shard->slots.load(std::memory_order_acquire);
      step.header = nullptr;
      if (step.slots != nullptr) {
        step.slot = step.hash & step.slots->mask;
        __builtin_prefetch(step.slots->at + step.slot);
      }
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
