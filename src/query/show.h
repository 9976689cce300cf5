#pragma once

// One entity as its file holds it (show).

#include <string>
#include <string_view>

#include "core/model.h"

namespace vetkar {

// The entity `id` resolves to (a tombstone's id gives the entity it was
// merged into). Raises the errors of resolveId.
const Entity& shownEntity(const Store& store, std::string_view id);

// The canonical file text of that entity, without the line feed that ends
// the file (the front end prints one).
std::string show(const Store& store, std::string_view id);

}  // namespace vetkar
