#include <algorithm>
#include <utility>

#include "core/model.h"
#include "core/worker_pool.h"

namespace vetkar {

namespace {

size_t hashOf(std::string_view id) { return std::hash<std::string_view>{}(id); }

uint32_t tagOf(size_t hash) { return static_cast<uint32_t>(hash >> 32); }

size_t tableSizeFor(size_t entries) {
  size_t size = 16;
  while (size < entries) size *= 2;
  return size;
}

}  // namespace

size_t EntityMap::probe(std::string_view id, size_t hash) const {
  size_t mask = table_.size() - 1;
  uint32_t tag = tagOf(hash);
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Entry& entry = table_[i];
    if (entry.slot == kEmpty ||
        (entry.tag == tag && slot(entry.slot).entity.id == id))
      return i;
  }
}

const Entity* EntityMap::find(std::string_view id) const {
  if (table_.empty()) return nullptr;
  const Entry& entry = table_[probe(id, hashOf(id))];
  return entry.slot == kEmpty ? nullptr : &slot(entry.slot).entity;
}

Entity* EntityMap::find(std::string_view id) {
  return const_cast<Entity*>(std::as_const(*this).find(id));
}

void EntityMap::put(Entity entity) {
  if (2 * (count_ + 1) > table_.size()) grow(2 * (count_ + 1));
  size_t hash = hashOf(entity.id);
  Entry& entry = table_[probe(entity.id, hash)];
  if (entry.slot != kEmpty) {
    slot(entry.slot).entity = std::move(entity);
    return;
  }
  if (slotCount_ == blocks_.size() * kBlockSize)
    blocks_.push_back(std::make_unique<Slot[]>(kBlockSize));
  entry = {static_cast<uint32_t>(slotCount_), tagOf(hash)};
  ++count_;
  if (!order_.empty()) order_.push_back(static_cast<uint32_t>(slotCount_));
  slot(slotCount_++) = Slot{std::move(entity), true};
}

void EntityMap::adopt(
    std::vector<Block> blocks, size_t count, std::vector<uint32_t> order,
    WorkerPool& pool,
    const std::function<void(size_t, const Entity&)>& duplicate) {
  blocks_ = std::move(blocks);
  slotCount_ = count;
  order_ = std::move(order);
  count_ = 0;
  table_.clear();

  // The hash of the entity at each position, or a sign that none is there,
  // for the pass below, which reads them in order. They are taken in slot
  // order, in which the slots and the ids' bytes lie in memory, and written
  // to their positions.
  constexpr size_t kRun = 4096;
  constexpr uint32_t kAbsent = UINT32_MAX;
  struct Held {
    size_t hash;
    uint32_t slot;  // kAbsent for a hole
  };
  size_t runs = (count + kRun - 1) / kRun;
  std::vector<uint32_t> rank(order_.empty() ? 0 : count);
  if (!order_.empty())
    pool.run(runs, [&](size_t run, unsigned) {
      size_t first = run * kRun, last = std::min(count, first + kRun);
      for (size_t position = first; position < last; ++position)
        rank[order_[position]] = static_cast<uint32_t>(position);
    });
  std::vector<Held> held(count);
  std::vector<size_t> presentInRun(runs);
  pool.run(runs, [&](size_t run, unsigned) {
    size_t first = run * kRun, last = std::min(count, first + kRun);
    for (size_t at = first; at < last; ++at) {
      size_t position = rank.empty() ? at : rank[at];
      const Slot& one = slot(at);
      if (!one.present) {
        held[position] = {0, kAbsent};
        continue;
      }
      held[position] = {hashOf(one.entity.id), static_cast<uint32_t>(at)};
      ++presentInRun[run];
    }
  });
  size_t present = 0;
  for (size_t n : presentInRun) present += n;
  table_.assign(tableSizeFor(2 * present), Entry{});
  size_t mask = table_.size() - 1;

  // The table is cut into stretches, one for each thread: an id goes into
  // the stretch its home lies in, so one id is only ever looked for by one
  // thread, which takes the positions in rising order and so keeps the
  // first. A probe that would run past the end of its stretch stops there;
  // those are placed afterwards, in rising position, by the ordinary probe,
  // which the entries already placed cannot mislead.
  size_t stretches = 1;
  while (stretches * 2 <= pool.size() && stretches * 2 * 256 <= table_.size())
    stretches *= 2;
  size_t stretchSize = table_.size() / stretches;
  std::vector<std::vector<uint32_t>> duplicates(stretches), overflow(stretches);
  std::vector<size_t> placed(stretches);
  pool.run(stretches, [&](size_t stretch, unsigned) {
    size_t low = stretch * stretchSize, high = low + stretchSize;
    for (size_t position = 0; position < count; ++position) {
      const Held& one = held[position];
      size_t home = one.hash & mask;
      if (home < low || home >= high || one.slot == kAbsent) continue;
      const std::string& id = slot(one.slot).entity.id;
      uint32_t tag = tagOf(one.hash);
      size_t i = home;
      while (i < high && table_[i].slot != kEmpty &&
             !(table_[i].tag == tag && slot(table_[i].slot).entity.id == id))
        ++i;
      if (i == high) {
        overflow[stretch].push_back(static_cast<uint32_t>(position));
      } else if (table_[i].slot != kEmpty) {
        duplicates[stretch].push_back(static_cast<uint32_t>(position));
      } else {
        table_[i] = {one.slot, tag};
        ++placed[stretch];
      }
    }
  });
  for (size_t n : placed) count_ += n;

  std::vector<uint32_t> late;
  for (const std::vector<uint32_t>& some : overflow)
    late.insert(late.end(), some.begin(), some.end());
  std::sort(late.begin(), late.end());
  std::vector<uint32_t> later;
  for (const std::vector<uint32_t>& some : duplicates)
    later.insert(later.end(), some.begin(), some.end());
  for (uint32_t position : late) {
    const Held& one = held[position];
    Entry& entry = table_[probe(slot(one.slot).entity.id, one.hash)];
    if (entry.slot != kEmpty) {
      later.push_back(position);
      continue;
    }
    entry = {one.slot, tagOf(one.hash)};
    ++count_;
  }
  std::sort(later.begin(), later.end());
  for (uint32_t position : later) {
    Slot& lost = slot(held[position].slot);
    duplicate(position, lost.entity);
    lost.present = false;
    lost.entity = Entity{};
  }
}

bool EntityMap::erase(std::string_view id) {
  if (table_.empty()) return false;
  size_t mask = table_.size() - 1;
  size_t hole = probe(id, hashOf(id));
  if (table_[hole].slot == kEmpty) return false;
  Slot& gone = slot(table_[hole].slot);
  gone.present = false;
  gone.entity = Entity{};
  --count_;
  // Moves back every later entry of the run that the hole would cut off
  // from its home, so that every probe still finds what it looks for.
  for (size_t i = (hole + 1) & mask; table_[i].slot != kEmpty;
       i = (i + 1) & mask) {
    size_t home = hashOf(slot(table_[i].slot).entity.id) & mask;
    // Whether home lies cyclically in (hole, i]: then the entry stays.
    bool reachable =
        hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
    if (reachable) continue;
    table_[hole] = table_[i];
    hole = i;
  }
  table_[hole] = Entry{};
  return true;
}

void EntityMap::reserve(size_t count) {
  blocks_.reserve((count + kBlockSize - 1) / kBlockSize);
  if (2 * count > table_.size()) grow(2 * count);
}

void EntityMap::grow(size_t entries) {
  std::vector<Entry> old = std::move(table_);
  table_.assign(tableSizeFor(entries), Entry{});
  size_t mask = table_.size() - 1;
  for (const Entry& entry : old) {
    if (entry.slot == kEmpty) continue;
    size_t i = hashOf(slot(entry.slot).entity.id) & mask;
    while (table_[i].slot != kEmpty) i = (i + 1) & mask;
    table_[i] = entry;
  }
}

}  // namespace vetkar
