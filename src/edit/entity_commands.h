#pragma once

// The commands that create an entity and edit its label and aliases. Each
// checks everything before it writes, then saves the one entity concerned
// through saveEntity, and returns its one-line result.

#include <string>
#include <string_view>

#include "core/model.h"

namespace vetkar {

// new: creates entities/<id>.md. Refuses an id that is not a slug, a type the
// schema does not declare, and an id that is taken in the Store or on disk.
// The label is made one line (the id when that leaves nothing).
// Returns "created <id> (<type>)".
std::string newEntity(Store& store, const std::string& id,
                      const std::string& type, const std::string& label);

// label: replaces the label of the entity the id resolves to. Refuses an
// empty text. Returns "label of <resolved id>: <label>".
std::string labelEntity(Store& store, const std::string& id,
                        const std::string& text);

// alias: appends an alias to the entity the id resolves to, unless it has one
// equal without regard to ASCII case (then nothing is written). Commas become
// spaces. Returns "aliases of <resolved id>: " + the aliases.
std::string addAlias(Store& store, const std::string& id,
                     const std::string& text);

// unalias: removes the first alias equal without regard to ASCII case from
// the entity stored under the id itself (a tombstone's own aliases too).
// Returns "aliases of <id>: " + the remaining aliases.
std::string removeAlias(Store& store, const std::string& id,
                        const std::string& text);

// The body of a new machine entity: os, arch and hostname lines.
std::string machineBody();

}  // namespace vetkar
