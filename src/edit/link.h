#pragma once

// The relation commands: link adds one relation, unlink removes one. Both
// take the ids as typed (following merge redirects) and the verb by its name
// or inverse name, and rewrite relations.tsv whole.

#include <string>

#include "core/model.h"

namespace vetkar {

// Stores the relation in its canonical form, or gives the stored copy the new
// note when that is not empty, then rewrites relations.tsv. Refuses unknown
// ids and verbs, a relation of an entity to itself and a cycle in part-of or
// supersedes; a domain/range mismatch only adds a warning. Returns
// "linked <subject> <verb> <object>" in the stored form.
std::string link(Store& store, const std::string& subject,
                 const std::string& verb, const std::string& object,
                 const std::string& note);

// Removes the first stored copy of the relation (notes play no part) and
// rewrites relations.tsv. Returns "unlinked <subject> <verb> <object>" in the
// stored form, or raises "no such relation: ...".
std::string unlink(Store& store, const std::string& subject,
                   const std::string& verb, const std::string& object);

}  // namespace vetkar
