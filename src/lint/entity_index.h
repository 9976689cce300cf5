#pragma once

// The entities each relation names, found once for all of lint's passes and
// kept as positions in entity order, so that the passes count, mark and
// compare by number instead of looking ids up in a map again and again.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/chunks.h"
#include "core/model.h"
#include "core/worker_pool.h"

namespace vetkar {

// The entities of a map by position (the map's order), found by id, with
// what the passes ask of every relation's ends kept beside them in an array,
// so that a million relations read a few bytes each instead of an entity
// scattered through memory. The map must outlive the index unchanged.
class EntityIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  EntityIndex(const EntityMap& entities, WorkerPool& pool);
  // The index of the same map once the entities at `gone` (positions of
  // `before`, rising, each once) have been erased from it: the others keep
  // their order, and no id is made into an atom again.
  EntityIndex(EntityIndex before, const std::vector<uint32_t>& gone);

  size_t size() const { return entities_.size(); }
  const Entity& operator[](uint32_t position) const {
    return *entities_[position];
  }
  // The position of the entity with this id, or kNone. Any text is taken
  // (it becomes an atom); one from a relation is found in one array read.
  uint32_t find(Atom id) const {
    return id.index() < byAtom_.size() ? byAtom_[id.index()] : kNone;
  }

  bool isTombstone(uint32_t position) const {
    return facts_[position].tombstone != 0;
  }
  Atom type(uint32_t position) const { return facts_[position].type; }
  // Whether the entity's file is named by its id, as fileStem tells.
  bool fileIsId(uint32_t position) const {
    return facts_[position].fileIsId != 0;
  }
  // How the ids of two entities compare by their first sixteen bytes: -1
  // or 1 as compareBytes would order the whole ids, 0 when those bytes
  // alone cannot tell. Sixteen bytes kept for each entity spare the
  // comparison a visit to each id's bytes, scattered through memory.
  int compareIdStarts(uint32_t a, uint32_t b) const {
    const Facts &x = facts_[a], &y = facts_[b];
    if (x.high != y.high) return x.high < y.high ? -1 : 1;
    if (x.low != y.low) return x.low < y.low ? -1 : 1;
    return 0;
  }

  // Hints for a pass over many relations, whose ends lie anywhere among a
  // million entities: asked for some relations ahead, first an id's place
  // in the table by atom, then, once it has arrived, its entity's facts,
  // are at hand when their turn comes. The answers are the same without.
  void prefetchFind(Atom id) const {
    if (id.index() < byAtom_.size()) __builtin_prefetch(&byAtom_[id.index()]);
  }
  void prefetchFacts(uint32_t position) const {
    if (position != kNone) __builtin_prefetch(&facts_[position]);
  }

 private:
  std::vector<const Entity*> entities_;
  // What the passes ask of an end, side by side in one line of the cache:
  // the id's first sixteen bytes, big-endian, zeros past its end (zeros
  // sort below every byte, as a shorter id sorts before a longer one it
  // begins), the type, the tombstone mark and whether the file is the
  // id's.
  struct alignas(32) Facts {
    uint64_t high, low;
    Atom type;
    uint8_t tombstone;
    uint8_t fileIsId;
  };
  std::vector<Facts> facts_;
  // Positions by Atom::index(): only looked up, never walked, so no order
  // comes from an atom's number.
  std::vector<uint32_t> byAtom_;
};

// For every relation, the position of its subject and of its object in the
// index (kNone for an id no entity has).
struct RelationEnds {
  std::vector<uint32_t> subject, object;
};

RelationEnds findEnds(const EntityIndex& index,
                      const std::vector<Relation>& relations, WorkerPool& pool);

}  // namespace vetkar
