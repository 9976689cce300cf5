#pragma once

// Full-text search over ids, labels, aliases, bodies and relation notes.

#include <string>
#include <vector>

#include "core/model.h"

namespace vetkar {

// One block of find: an entity or a relation (pointing into the Store) and
// what matched in it: "id", "label", "alias: <alias>", "body: <line>" or
// "note: <note>".
struct FindMatch {
  const Entity* entity = nullptr;
  const Relation* relation = nullptr;
  std::vector<std::string> matched;
};

// find's blocks in order, and their text; find() is the two together.
std::vector<FindMatch> findMatches(const Store& store, const std::string& text);
std::string formatFindMatches(const std::vector<FindMatch>& matches);

// One block per entity (in store order) whose id, label, an alias or a body
// line contains `text`, trimmed, with ASCII case ignored; then one block per
// relation whose note contains it. "no matches" when nothing does. Raises
// "empty search text" when `text` is only whitespace.
std::string find(const Store& store, const std::string& text);

}  // namespace vetkar
