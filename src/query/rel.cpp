#include "query/rel.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/relation_text.h"
#include "core/text.h"
#include "store/store.h"
#include "store/verbs.h"

namespace vetkar {

std::string rel(const Store& store, const std::string& id) {
  const std::string entity = resolveId(store, id);
  // A memory holds a handful of verbs and up to a million relations, so each
  // distinct verb text is looked up once. An undeclared verb anywhere fails
  // the listing, not only on the entity's own relations, so a broken schema
  // shows whichever entity is asked about.
  VerbLookup verbs(store.verbs);
  std::vector<std::string> lines;
  for (const Relation& relation : store.relations) {
    const VerbMatch* match = verbs.find(relation.verb);
    if (match == nullptr) fail("unknown verb: " + relation.verb);
    const VerbDecl& verb = *match->verb;

    // The subject test comes first, so a relation from the entity to itself
    // is listed once, as stored.
    if (relation.subject == entity) {
      lines.push_back(relationLine(relation));
    } else if (relation.object == entity) {
      if (verb.symmetric || !verb.inverse.empty())
        lines.push_back(
            relationLine({entity, verb.symmetric ? relation.verb : verb.inverse,
                          relation.subject, relation.note}));
      else
        lines.push_back(relationLine(relation));
    }
  }
  if (lines.empty()) return "no relations for " + entity;
  std::sort(lines.begin(), lines.end());
  return join(lines, "\n");
}

std::string who(const Store& store, const std::string& verb,
                const std::string& id) {
  const std::string entity = resolveId(store, id);
  VerbMatch match = lookupVerb(store.verbs, verb);
  const VerbDecl& declaration = *match.verb;
  std::vector<std::string_view> ids;
  for (const Relation& relation : store.relations) {
    if (relation.verb != declaration.name) continue;
    if (declaration.symmetric) {
      // Either end may hold the entity, whichever name was asked for.
      if (relation.object == entity)
        ids.push_back(relation.subject);
      else if (relation.subject == entity)
        ids.push_back(relation.object);
    } else if (!match.viaInverse) {
      if (relation.object == entity) ids.push_back(relation.subject);
    } else {
      if (relation.subject == entity) ids.push_back(relation.object);
    }
  }
  if (ids.empty()) return "none";
  std::sort(ids.begin(), ids.end());
  std::vector<std::string> lines;
  lines.reserve(ids.size());
  for (std::string_view other : ids) {
    // The label of exactly this id, without following a redirect; an id
    // that names no entity stands for its own label.
    const Entity* found = store.entities.find(other);
    std::string_view label =
        found != nullptr ? std::string_view(found->label) : other;
    lines.push_back(std::string(other) + " (" + std::string(label) + ")");
  }
  return join(lines, "\n");
}

}  // namespace vetkar
