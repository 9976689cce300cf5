#include "lint/entity_index.h"

#include <bit>
#include <functional>
#include <unordered_map>

namespace vetkar {

namespace {

size_t hashOf(std::string_view id) { return std::hash<std::string_view>{}(id); }

uint32_t tagOf(size_t hash) { return static_cast<uint32_t>(hash >> 32); }

// Relations handed to one task at a time: enough to outweigh handing them
// out, few enough that every thread gets its share.
constexpr size_t kEndsPiece = 16384;

}  // namespace

EntityIndex::EntityIndex(const EntityMap& entities, WorkerPool& pool) {
  entities_.reserve(entities.size());
  for (const Entity& entity : entities) entities_.push_back(&entity);
  // Hashing reads every id, scattered through memory: that part is shared
  // out, and the table is then filled from the hashes alone.
  std::vector<size_t> hashes(entities_.size());
  forEachPiece(pool, entities_.size(), kEndsPiece,
               [&](size_t, size_t first, size_t last) {
                 for (size_t i = first; i < last; ++i)
                   hashes[i] = hashOf(entities_[i]->id);
               });
  table_.resize(std::bit_ceil(2 * entities_.size() + 2));
  size_t mask = table_.size() - 1;
  for (uint32_t position = 0; position < entities_.size(); ++position) {
    size_t hash = hashes[position];
    size_t i = hash & mask;
    // The map holds each id once, so no entry already has it.
    while (table_[i].position != kNone) i = (i + 1) & mask;
    table_[i] = {position, tagOf(hash)};
  }
}

uint32_t EntityIndex::find(std::string_view id) const {
  size_t hash = hashOf(id), mask = table_.size() - 1;
  uint32_t tag = tagOf(hash);
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Entry& entry = table_[i];
    if (entry.position == kNone) return kNone;
    if (entry.tag == tag && entities_[entry.position]->id == id)
      return entry.position;
  }
}

RelationEnds findEnds(const EntityIndex& index,
                      const std::vector<Relation>& relations,
                      WorkerPool& pool) {
  RelationEnds ends;
  ends.subject.resize(relations.size());
  ends.object.resize(relations.size());
  forEachPiece(pool, relations.size(), kEndsPiece,
               [&](size_t, size_t first, size_t last) {
                 for (size_t i = first; i < last; ++i) {
                   const Relation& r = relations[i];
                   // The list is mostly sorted by subject: most subjects are
                   // the one before.
                   ends.subject[i] =
                       i > first && r.subject == relations[i - 1].subject
                           ? ends.subject[i - 1]
                           : index.find(r.subject);
                   ends.object[i] = index.find(r.object);
                 }
               });
  return ends;
}

size_t numberEveryId(const EntityIndex& index,
                     const std::vector<Relation>& relations,
                     RelationEnds& ends) {
  // Ids without an entity are errors that lint reports, so they are few.
  std::unordered_map<std::string_view, uint32_t> others;
  auto number = [&](std::string_view id) {
    return others
        .try_emplace(id, static_cast<uint32_t>(index.size() + others.size()))
        .first->second;
  };
  for (size_t i = 0; i < relations.size(); ++i) {
    if (ends.subject[i] == EntityIndex::kNone)
      ends.subject[i] = number(relations[i].subject);
    if (ends.object[i] == EntityIndex::kNone)
      ends.object[i] = number(relations[i].object);
  }
  return index.size() + others.size();
}

}  // namespace vetkar
