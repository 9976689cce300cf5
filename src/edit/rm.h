#pragma once

// Entity removal: deletes one entity file after a series of refusals that
// protect whatever still points at the entity.

#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"

namespace vetkar {

// What stands in the way of removing one entity, gathered in one pass over
// the relations (shared out among the threads) and one over the entities.
struct RemovalObstacles {
  // Relations naming the id as subject or object, in stored order, and
  // their positions in store.relations.
  std::vector<Relation> touching;
  std::vector<size_t> touchingAt;
  // Entities whose redirect is the id, in entity order.
  std::vector<std::string> redirectors;
  // Preferences other than the id whose every applies-to target is the id,
  // in entity order: removing the id would make them apply everywhere.
  std::vector<std::string> widenedPreferences;
};
RemovalObstacles findRemovalObstacles(const Store& store, std::string_view id);

// The rm command. The id is taken as a key, not resolved, so removing a
// tombstone's id removes the tombstone. Refuses, before changing anything,
// when tombstones point at a live entity, when a preference would lose its
// last applies-to target, when a tombstone is still referenced, and when the
// entity has relations and `cascade` is false. Returns a "removed relation
// ..." line per relation removed, then "removed entities/<file>.md".
std::string rm(Store& store, const std::string& id, bool cascade);

}  // namespace vetkar
