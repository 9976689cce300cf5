#pragma once

// The relations of one entity, read from its side (rel), and the entities
// that stand in one relation to it (who).

#include <string>

#include "core/model.h"

namespace vetkar {

// Every relation that names the entity `id` resolves to, one line each,
// turned to start with that entity where its verb has an inverse name or is
// symmetric, sorted by bytes; "no relations for " + the id when there are
// none. Raises the errors of resolveId, and "unknown verb: " for any relation
// in the store whose verb the schema does not declare.
std::string rel(const Store& store, const std::string& id);

// The ids that stand in relation `verb` (a verb name or an inverse name) to
// the entity `id` resolves to, sorted by bytes, each as "id (label)"; "none"
// when there are none. Raises the errors of resolveId and lookupVerb.
std::string who(const Store& store, const std::string& verb,
                const std::string& id);

}  // namespace vetkar
