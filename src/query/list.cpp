#include "query/list.h"

#include <cstdint>
#include <string_view>

#include "core/chunks.h"
#include "core/error.h"
#include "core/short_bytes.h"
#include "core/text.h"
#include "core/worker_pool.h"
#include "query/piece_text.h"

namespace vetkar {

namespace {

void requireKnownType(const Store& store, const std::string& type) {
  std::vector<std::string> known;
  for (const TypeDecl& decl : store.types) {
    if (decl.name == type) return;
    known.push_back(decl.name);
  }
  // A type the schema lost still names the entities that have it.
  for (const Entity& entity : store.entities)
    if (entity.type == type) return;
  fail("unknown type: " + type + " (known: " + join(known, ", ") + ")");
}

// How far ahead of the entity in hand the memory of the next is asked for.
constexpr size_t kAhead = 8;

// The texts of an entity that its line holds, and the rest of the entity,
// where its type and redirect are; its start was asked for before.
void prefetchEntity(const Entity& entity) {
  __builtin_prefetch(entity.id.data());
  __builtin_prefetch(entity.label.data());
  __builtin_prefetch(reinterpret_cast<const char*>(&entity) + 64);
}

// An entity with the first 16 bytes of its id in the order their bytes
// compare (the missing ones as zero): most comparisons of a sort are decided
// by those, read from the array itself rather than from an entity somewhere
// in memory.
struct Listed {
  uint64_t high = 0, low = 0;
  const Entity* entity = nullptr;
};

Listed listed(const Entity& entity) {
  std::string_view id = entity.id;
  return {bigEndianWord(id, 0), bigEndianWord(id, 8), &entity};
}

// Ids are unique, so equal prefixes are told apart by the whole ids; a
// prefix that orders first belongs to the id that does.
bool before(const Listed& a, const Listed& b) {
  if (a.high != b.high) return a.high < b.high;
  if (a.low != b.low) return a.low < b.low;
  return a.entity->id < b.entity->id;
}

}  // namespace

std::vector<const Entity*> listedEntities(const Store& store,
                                          const ListOptions& options) {
  if (!options.type.empty()) requireKnownType(store, options.type);
  const Atom type(options.type);
  const EntityMap& entities = store.entities;
  constexpr size_t kPositionsPerRun = 8192;
  std::vector<std::vector<Listed>> runs(
      pieceCount(entities.positions(), kPositionsPerRun));
  forEachPiece(sharedPool(), entities.positions(), kPositionsPerRun,
               [&](size_t run, size_t first, size_t last) {
                 // The entities first, in a loop that waits for many of
                 // them at once; then the ids, fetched some way ahead.
                 std::vector<const Entity*> kept;
                 kept.reserve(last - first);
                 for (size_t p = first; p < last; ++p) {
                   const Entity* entity = entities.atPosition(p);
                   if (entity == nullptr) continue;
                   if (isTombstone(*entity) && !options.all) continue;
                   if (!options.type.empty() && entity->type != type) continue;
                   kept.push_back(entity);
                 }
                 runs[run].reserve(kept.size());
                 for (size_t i = 0; i < kept.size(); ++i) {
                   if (i + kAhead < kept.size())
                     __builtin_prefetch(kept[i + kAhead]->id.data());
                   runs[run].push_back(listed(*kept[i]));
                 }
               });
  std::vector<Listed> keyed = joinPieces(runs);
  sortOnPool(sharedPool(), keyed, before);
  std::vector<const Entity*> sorted(keyed.size());
  for (size_t i = 0; i < keyed.size(); ++i) sorted[i] = keyed[i].entity;
  return sorted;
}

namespace {

// The lines of entities [first, last) into `out`, a count of their bytes
// or their place in the text; every line but the list's first follows a
// line break.
template <typename Out>
void writeList(const std::vector<const Entity*>& entities, size_t first,
               size_t last, Out& out) {
  for (size_t i = first; i < last; ++i) {
    // In id order the entities lie anywhere in memory: those a little
    // ahead are asked for while this one is written.
    if (i + kAhead < last) prefetchEntity(*entities[i + kAhead]);
    if (i + 2 * kAhead < last) __builtin_prefetch(entities[i + 2 * kAhead]);
    const Entity* entity = entities[i];
    if (i > 0) out += '\n';
    out += entity->id;
    if (isTombstone(*entity)) {
      out += " -> ";
      out += entity->redirect;
    } else {
      out += " [";
      out += entity->type;
      out += "] ";
      out += entity->label;
    }
  }
}

}  // namespace

std::string listText(const std::vector<const Entity*>& entities) {
  if (entities.empty()) return "no entities";
  // A line for every entity.
  constexpr size_t kLinesPerRun = 4096;
  return textOfRuns(entities.size(), kLinesPerRun,
                    [&](auto& out, size_t first, size_t last) {
                      writeList(entities, first, last, out);
                    });
}

}  // namespace vetkar
