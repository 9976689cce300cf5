#include "edit/link.h"

#include "core/error.h"
#include "core/graph.h"
#include "core/names.h"
#include "core/relation_text.h"
#include "core/text.h"
#include "store/relations_file.h"
#include "store/store.h"
#include "store/verbs.h"

namespace vetkar {

namespace {

// The stored form of what was typed, with both ids followed through merge
// redirects.
Relation resolvedRelation(const Store& store, const std::string& subject,
                          const std::string& verb, const std::string& object) {
  std::string resolvedSubject = resolveId(store, subject);
  std::string resolvedObject = resolveId(store, object);
  return canonicalRelation(store.verbs, resolvedSubject, verb, resolvedObject);
}

}  // namespace

std::string link(Store& store, const std::string& subject,
                 const std::string& verb, const std::string& object,
                 const std::string& note) {
  requireWellFormedRelations(store);
  Relation relation = resolvedRelation(store, subject, verb, object);
  relation.note = singleLine(note);
  if (relation.subject == relation.object)
    fail("cannot link an entity to itself: " + relation.subject);
  requireStorableRelationId(relation.subject);
  requireStorableRelationId(relation.object);
  // The new relation closes a cycle exactly when its object already leads
  // back to its subject.
  if (isAcyclicVerb(relation.verb) &&
      reaches(store.relations, relation.verb, relation.object,
              relation.subject))
    fail("would create a cycle in " + relation.verb + ": " +
         relationText(relation));
  if (std::string problem = domainRangeProblem(store, relation);
      !problem.empty())
    store.warnings.push_back(std::move(problem));

  bool stored = false;
  for (Relation& existing : store.relations) {
    if (!sameTriple(existing, relation)) continue;
    if (!relation.note.empty()) existing.note = relation.note;
    stored = true;
    break;
  }
  if (!stored) store.relations.push_back(relation);
  // Written even when nothing changed: the save also puts a hand-edited file
  // into canonical order.
  saveRelations(store);
  return "linked " + relationText(relation);
}

std::string unlink(Store& store, const std::string& subject,
                   const std::string& verb, const std::string& object) {
  requireWellFormedRelations(store);
  Relation relation = resolvedRelation(store, subject, verb, object);
  auto& relations = store.relations;
  auto found = relations.begin();
  while (found != relations.end() && !sameTriple(*found, relation)) ++found;
  if (found == relations.end())
    fail("no such relation: " + relationText(relation));
  relations.erase(found);
  saveRelations(store);
  return "unlinked " + relationText(relation);
}

}  // namespace vetkar
