#pragma once

// Helpers shared by the unit tests; nothing here is part of the tool.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/model.h"

namespace vetkar::testing {

// The message of the `Error` that `action` raises, or `none` when it raises
// nothing.
template <typename Error = VetkarError>
std::string raisedMessage(const std::function<void()>& action,
                          const std::string& none = "(no failure)") {
  try {
    action();
  } catch (const Error& error) {
    return error.what();
  }
  return none;
}

// An entity read from the file named after its id, a tombstone when
// `redirect` is not empty; every other field is empty.
inline Entity testEntity(const std::string& id,
                         const std::string& type = "concept",
                         const std::string& redirect = "") {
  Entity entity;
  entity.id = id;
  entity.type = type;
  entity.redirect = redirect;
  entity.file = id;
  return entity;
}

// Reachability along one verb written the slow and obvious way: a
// depth-first search that scans every relation for every visited id. The
// indexed versions must agree with it.
inline bool literalReaches(const std::vector<Relation>& relations,
                           std::string_view verb, std::string_view start,
                           std::string_view target) {
  std::vector<std::string> visited{std::string(start)}, stack{visited};
  while (!stack.empty()) {
    std::string current = stack.back();
    stack.pop_back();
    if (current == target) return true;
    for (const Relation& r : relations) {
      if (r.verb != verb || r.subject != current) continue;
      if (std::find(visited.begin(), visited.end(), r.object) != visited.end())
        continue;
      visited.emplace_back(r.object);
      stack.emplace_back(r.object);
    }
  }
  return false;
}

}  // namespace vetkar::testing
