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

// The entities of a map by position (the map's order) and by id. The map
// must outlive the index unchanged.
class EntityIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  EntityIndex(const EntityMap& entities, WorkerPool& pool);

  size_t size() const { return entities_.size(); }
  const Entity& operator[](uint32_t position) const {
    return *entities_[position];
  }
  // The position of the entity with this id, or kNone.
  uint32_t find(std::string_view id) const;

 private:
  // Open addressing with linear probing, at most half full; each entry is a
  // position, the hash's high half beside it turns most other ids away
  // without reading the entity.
  struct Entry {
    uint32_t position = kNone;
    uint32_t tag = 0;
  };
  std::vector<const Entity*> entities_;
  std::vector<Entry> table_;
};

// For every relation, the position of its subject and of its object in the
// index (kNone for an id no entity has).
struct RelationEnds {
  std::vector<uint32_t> subject, object;
};

RelationEnds findEnds(const EntityIndex& index,
                      const std::vector<Relation>& relations, WorkerPool& pool);

// Gives every id that no entity has a number of its own, from index.size()
// on in the order first met (subject before object), in place of kNone.
// Afterwards equal numbers mean equal ids. Returns how many numbers there are.
size_t numberEveryId(const EntityIndex& index,
                     const std::vector<Relation>& relations,
                     RelationEnds& ends);

}  // namespace vetkar
