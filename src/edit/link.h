#pragma once

// The relation commands: link adds one relation, unlink removes one. Both
// take the ids as typed (following merge redirects) and the verb by its name
// or inverse name, and rewrite relations.tsv whole.

#include <string>

#include "core/model.h"

namespace vetkar {

// What link or unlink did, to the relation in its stored form.
struct RelationChange {
  // For link, the relation as it now stands in the list, with the note it
  // keeps; for unlink, the triple that was removed, without a note.
  Relation relation;
  bool linked = true;  // false for unlink
};

// Stores the relation in its canonical form, or gives the stored copy the new
// note when that is not empty, then rewrites relations.tsv. Refuses unknown
// ids and verbs, a relation of an entity to itself and a cycle in part-of or
// supersedes; a domain/range mismatch only adds a warning.
RelationChange link(Store& store, const std::string& subject,
                    const std::string& verb, const std::string& object,
                    const std::string& note);

// Removes the first stored copy of the relation (notes play no part) and
// rewrites relations.tsv, or raises "no such relation: ...".
RelationChange unlink(Store& store, const std::string& subject,
                      const std::string& verb, const std::string& object);

// "linked <subject> <verb> <object>" or "unlinked <subject> <verb> <object>".
std::string relationChangeText(const RelationChange& change);

}  // namespace vetkar
