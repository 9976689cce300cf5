#pragma once

// Full-text search over ids, labels, aliases, bodies and relation notes.

#include <string>

#include "core/model.h"

namespace vetkar {

// One block per entity (in store order) whose id, label, an alias or a body
// line contains `text`, trimmed, with ASCII case ignored; then one block per
// relation whose note contains it. "no matches" when nothing does. Raises
// "empty search text" when `text` is only whitespace.
std::string find(const Store& store, const std::string& text);

}  // namespace vetkar
