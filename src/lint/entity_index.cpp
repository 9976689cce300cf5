#include "lint/entity_index.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include "core/short_bytes.h"

namespace vetkar {

namespace {

// Items handed to one task at a time: enough to outweigh handing them out,
// few enough that every thread gets its share.
constexpr size_t kEndsPiece = 16384;

// How many entities ahead of the one in hand its memory is asked for.
constexpr size_t kIdsAhead = 8;

}  // namespace

EntityIndex::EntityIndex(const EntityMap& entities, WorkerPool& pool) {
  // The map's positions, holes included, are shared out: each piece counts
  // its entities, and then puts them in their places in map order.
  const size_t positions = entities.positions();
  std::vector<size_t> present(pieceCount(positions, kEndsPiece) + 1, 0);
  forEachPiece(pool, positions, kEndsPiece,
               [&](size_t piece, size_t first, size_t last) {
                 size_t count = 0;
                 for (size_t p = first; p < last; ++p)
                   count += entities.atPosition(p) != nullptr;
                 present[piece + 1] = count;
               });
  for (size_t piece = 1; piece < present.size(); ++piece)
    present[piece] += present[piece - 1];
  entities_.resize(present.back());
  forEachPiece(pool, positions, kEndsPiece,
               [&](size_t piece, size_t first, size_t last) {
                 size_t next = present[piece];
                 for (size_t p = first; p < last; ++p)
                   if (const Entity* entity = entities.atPosition(p))
                     entities_[next++] = entity;
               });
  // Reading every entity once, in the order the map keeps them, and
  // interning its id, is shared out; the table by atom is then filled from
  // the atoms alone.
  std::vector<Atom> ids;
  ids.resize(entities_.size());
  facts_.resize(entities_.size());
  // Ids are looked up in batches, whose places in the atom table are
  // fetched together.
  forEachPiece(pool, entities_.size(), kEndsPiece,
               [&](size_t, size_t first, size_t last) {
                 std::vector<std::string_view> texts(last - first);
                 for (size_t i = first; i < last; ++i) {
                   // The entities and their ids lie scattered in memory:
                   // asked for some way ahead, an entity, then its id's
                   // bytes once the entity has arrived, are at hand when
                   // their turn comes.
                   if (i + 2 * kIdsAhead < last) {
                     const Entity* ahead = entities_[i + 2 * kIdsAhead];
                     __builtin_prefetch(&ahead->id);
                     __builtin_prefetch(&ahead->redirect);
                   }
                   if (i + kIdsAhead < last)
                     __builtin_prefetch(entities_[i + kIdsAhead]->id.data());
                   const Entity& entity = *entities_[i];
                   texts[i - first] = entity.id;
                   facts_[i] = {bigEndianWord(entity.id, 0),
                                bigEndianWord(entity.id, 8), entity.type,
                                vetkar::isTombstone(entity), entity.fileIsId};
                 }
                 Atom::makeMany(
                     texts, std::span<Atom>(ids).subspan(first, last - first));
               });
  uint32_t highest = 0;
  for (Atom id : ids) highest = std::max(highest, id.index());
  byAtom_.assign(size_t{highest} + 1, kNone);
  // The map holds each id once.
  for (uint32_t position = 0; position < ids.size(); ++position)
    byAtom_[ids[position].index()] = position;
}

EntityIndex::EntityIndex(EntityIndex before, const std::vector<uint32_t>& gone)
    : EntityIndex(std::move(before)) {
  if (gone.empty()) return;
  // Each position moves down by the count of those gone before it.
  std::vector<uint32_t> moved(entities_.size());
  size_t kept = 0;
  auto next = gone.begin();
  for (uint32_t position = 0; position < entities_.size(); ++position) {
    if (next != gone.end() && *next == position) {
      ++next;
      moved[position] = kNone;
      continue;
    }
    moved[position] = static_cast<uint32_t>(kept);
    entities_[kept] = entities_[position];
    facts_[kept] = facts_[position];
    ++kept;
  }
  entities_.resize(kept);
  facts_.resize(kept);
  for (uint32_t& position : byAtom_)
    if (position != kNone) position = moved[position];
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
                   ends.subject[i] = index.find(relations[i].subject);
                   ends.object[i] = index.find(relations[i].object);
                 }
               });
  return ends;
}

}  // namespace vetkar
