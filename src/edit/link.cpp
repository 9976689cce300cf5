#include "edit/link.h"

#include "core/error.h"
#include "core/graph.h"
#include "core/names.h"
#include "core/relation_text.h"
#include "core/text.h"
#include "store/relation_order.h"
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

// Where the first stored copy of the relation's triple is, or
// relations.size(). In a list in saved order a triple stands once, at the
// place a binary search finds; any other list is searched from the start.
size_t storedPosition(const std::vector<Relation>& relations,
                      const Relation& relation, bool ordered) {
  if (ordered) {
    size_t at = triplePosition(relations, relation.subject, relation.verb,
                               relation.object);
    return at < relations.size() && sameTriple(relations[at], relation)
               ? at
               : relations.size();
  }
  size_t at = 0;
  while (at < relations.size() && !sameTriple(relations[at], relation)) ++at;
  return at;
}

}  // namespace

RelationChange link(Store& store, const std::string& subject,
                    const std::string& verb, const std::string& object,
                    const std::string& note) {
  bool ordered = requireWellFormedRelations(store);
  Relation relation = resolvedRelation(store, subject, verb, object);
  relation.note = singleLine(note);
  if (relation.subject == relation.object)
    fail("cannot link an entity to itself: " + std::string(relation.subject));
  requireStorableRelationId(relation.subject);
  requireStorableRelationId(relation.object);
  auto& relations = store.relations;
  // The new relation closes a cycle exactly when its object already leads
  // back to its subject.
  if (isAcyclicVerb(relation.verb) &&
      (ordered ? reachesInSavedOrder(relations, relation.verb, relation.object,
                                     relation.subject)
               : reaches(relations, relation.verb, relation.object,
                         relation.subject)))
    fail("would create a cycle in " + std::string(relation.verb) + ": " +
         relationText(relation));
  if (std::string problem = domainRangeProblem(store, relation);
      !problem.empty())
    store.warnings.push_back(std::move(problem));

  size_t at = storedPosition(relations, relation, ordered);
  RelationsChange changed;
  if (at < relations.size()) {
    if (!relation.note.empty()) {
      relations[at].note = relation.note;
      changed = {{at}, {relations[at]}};
    }
  } else if (ordered) {
    changed.added.push_back(relation);
    // Where a sort would put it, so that the list stays in saved order.
    relations.insert(
        relations.begin() +
            static_cast<std::ptrdiff_t>(triplePosition(
                relations, relation.subject, relation.verb, relation.object)),
        relation);
  } else {
    changed.added.push_back(relation);
    relations.push_back(relation);
  }
  // Written even when nothing changed: the save also puts a hand-edited file
  // into canonical order.
  saveRelations(store,
                ordered ? RelationsOrder::saved : RelationsOrder::unknown,
                &changed);
  // The note as saved: folding a hand-edited file's copies of the triple
  // into one may have given it another copy's note.
  relation.note = relations[storedPosition(relations, relation, true)].note;
  return RelationChange{std::move(relation), true};
}

RelationChange unlink(Store& store, const std::string& subject,
                      const std::string& verb, const std::string& object) {
  bool ordered = requireWellFormedRelations(store);
  Relation relation = resolvedRelation(store, subject, verb, object);
  auto& relations = store.relations;
  size_t at = storedPosition(relations, relation, ordered);
  if (at == relations.size())
    fail("no such relation: " + relationText(relation));
  relations.erase(relations.begin() + static_cast<std::ptrdiff_t>(at));
  RelationsChange changed{{at}, {}};
  saveRelations(store,
                ordered ? RelationsOrder::saved : RelationsOrder::unknown,
                &changed);
  return RelationChange{std::move(relation), false};
}

std::string relationChangeText(const RelationChange& change) {
  return (change.linked ? "linked " : "unlinked ") +
         relationText(change.relation);
}

}  // namespace vetkar
