#include <utility>

#include "core/model.h"

namespace vetkar {

namespace {

size_t hashOf(std::string_view id) { return std::hash<std::string_view>{}(id); }

uint32_t tagOf(size_t hash) { return static_cast<uint32_t>(hash >> 32); }

}  // namespace

size_t EntityMap::probe(std::string_view id, size_t hash) const {
  size_t mask = table_.size() - 1;
  uint32_t tag = tagOf(hash);
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Entry& entry = table_[i];
    if (entry.slot == kEmpty ||
        (entry.tag == tag && slots_[entry.slot].entity.id == id))
      return i;
  }
}

const Entity* EntityMap::find(std::string_view id) const {
  if (table_.empty()) return nullptr;
  const Entry& entry = table_[probe(id, hashOf(id))];
  return entry.slot == kEmpty ? nullptr : &slots_[entry.slot].entity;
}

Entity* EntityMap::find(std::string_view id) {
  return const_cast<Entity*>(std::as_const(*this).find(id));
}

void EntityMap::put(Entity entity) {
  if (2 * (count_ + 1) > table_.size()) grow(2 * (count_ + 1));
  size_t hash = hashOf(entity.id);
  Entry& entry = table_[probe(entity.id, hash)];
  if (entry.slot != kEmpty) {
    slots_[entry.slot].entity = std::move(entity);
    return;
  }
  entry = {static_cast<uint32_t>(slots_.size()), tagOf(hash)};
  ++count_;
  slots_.push_back(Slot{std::move(entity), true});
}

void EntityMap::adopt(
    std::vector<Slot> slots,
    const std::function<void(size_t, const Entity&)>& duplicate) {
  slots_ = std::move(slots);
  table_.clear();
  count_ = 0;
  size_t present = 0;
  for (const Slot& slot : slots_) present += slot.present;
  grow(2 * present);
  for (size_t position = 0; position < slots_.size(); ++position) {
    Slot& slot = slots_[position];
    if (!slot.present) continue;
    size_t hash = hashOf(slot.entity.id);
    Entry& entry = table_[probe(slot.entity.id, hash)];
    if (entry.slot != kEmpty) {
      duplicate(position, slot.entity);
      slot.present = false;
      slot.entity = Entity{};
      continue;
    }
    entry = {static_cast<uint32_t>(position), tagOf(hash)};
    ++count_;
  }
}

bool EntityMap::erase(std::string_view id) {
  if (table_.empty()) return false;
  size_t mask = table_.size() - 1;
  size_t hole = probe(id, hashOf(id));
  if (table_[hole].slot == kEmpty) return false;
  Slot& slot = slots_[table_[hole].slot];
  slot.present = false;
  slot.entity = Entity{};
  --count_;
  // Moves back every later entry of the run that the hole would cut off
  // from its home, so that every probe still finds what it looks for.
  for (size_t i = (hole + 1) & mask; table_[i].slot != kEmpty;
       i = (i + 1) & mask) {
    size_t home = hashOf(slots_[table_[i].slot].entity.id) & mask;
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
  slots_.reserve(count);
  if (2 * count > table_.size()) grow(2 * count);
}

void EntityMap::grow(size_t entries) {
  size_t size = 16;
  while (size < entries) size *= 2;
  std::vector<Entry> old = std::move(table_);
  table_.assign(size, Entry{});
  size_t mask = size - 1;
  for (const Entry& entry : old) {
    if (entry.slot == kEmpty) continue;
    size_t i = hashOf(slots_[entry.slot].entity.id) & mask;
    while (table_[i].slot != kEmpty) i = (i + 1) & mask;
    table_[i] = entry;
  }
}

}  // namespace vetkar
