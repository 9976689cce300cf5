#pragma once

// The relations of one entity, read from its side (rel), and the entities
// that stand in one relation to it (who).

#include <string>
#include <utility>
#include <vector>

#include "core/model.h"

namespace vetkar {

// What rel lists: the resolved id and its relations as read from its side,
// in the order of their printed lines.
struct RelationsOf {
  std::string id;
  std::vector<Relation> relations;
};

// What who lists: the verb as asked, the resolved id, and each id found
// with its label, by id.
struct SubjectsOf {
  std::string verb;
  std::string id;
  std::vector<std::pair<std::string, std::string>> subjects;
};

// rel's listing and its text; rel() is the two together.
RelationsOf relationsOf(const Store& store, const std::string& id);
std::string formatRelationsOf(const RelationsOf& listing);

// who's listing and its text; who() is the two together.
SubjectsOf subjectsOf(const Store& store, const std::string& verb,
                      const std::string& id);
std::string formatSubjectsOf(const SubjectsOf& listing);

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
