#pragma once

// The entities of the memory, one line each (list).

#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"

namespace vetkar {

struct ListOptions {
  std::string type;  // only entities of this type; "" for every type
  bool all = false;  // tombstones too
};

// The entities `options` asks for, in byte order of their ids. Raises
// "unknown type: " + type + " (known: ...)" for a type that the schema does
// not declare and no entity has.
std::vector<const Entity*> listedEntities(const Store& store,
                                          const ListOptions& options);

// One line per entity: "id [type] label", and "id -> redirect" for a
// tombstone; "no entities" for none.
std::string listText(const std::vector<const Entity*>& entities);

}  // namespace vetkar
