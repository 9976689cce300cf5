/*
 * Resolves verb names against the declared verbs and builds on that to put relations into one
 * canonical direction and to check the types at their ends. A verb can be named directly or by its
 * inverse, and lookupVerb reports which. The last function is independent of the declarations: it
 * asks whether a chain of relations of one verb joins two ids.
 */
#include "edit/verbs.h"

#include "core/error.h"
#include "core/graph.h"

namespace vetkar {

// The result points into `verbs`, which must outlive it unchanged. Names are tried in a pass of
// their own, so a verb's own name wins over an equal inverse declared earlier.
VerbMatch lookupVerb(const std::vector<VerbDecl>& verbs,
                     std::string_view name) {
  for (const VerbDecl& verb : verbs) {
    if (verb.name == name) return {&verb, false};
  }
  for (const VerbDecl& verb : verbs) {
    // Without the emptiness test, an empty name would match a verb that has no inverse.
    if (!verb.inverse.empty() && verb.inverse == name) return {&verb, true};
  }
  fail("unknown verb: " + std::string(name));
}

const VerbMatch* VerbLookup::find(std::string_view name) {
  auto found = matches_.find(name);
  if (found == matches_.end()) {
    std::optional<VerbMatch> match;
    try {
      match = lookupVerb(verbs_, name);
    } catch (const VetkarError&) {
    }
    // A failed lookup is stored too, as an empty optional, so an unknown name costs one scan and
    // one exception, not one per call.
    found = matches_.emplace(std::string(name), match).first;
  }
  return found->second ? &*found->second : nullptr;
}

Relation canonicalRelation(const std::vector<VerbDecl>& verbs,
                           std::string_view subject, std::string_view verbName,
                           std::string_view object) {
  VerbMatch match = lookupVerb(verbs, verbName);
  Relation relation{
      std::string(subject), match.verb->name, std::string(object), {}};
  if (match.viaInverse) std::swap(relation.subject, relation.object);
  // Comes after the inverse swap and gives both spellings of a symmetric relation one form: "b v
  // a" becomes "a v b".
  if (match.verb->symmetric && relation.object < relation.subject)
    std::swap(relation.subject, relation.object);
  return relation;
}

bool typeMatches(std::string_view declared, std::string_view actual) {
  return declared == "any" || declared == actual;
}

std::string domainRangeProblem(const Store& store, const Relation& relation) {
  const Entity* subject = store.entities.find(relation.subject);
  const Entity* object = store.entities.find(relation.object);
  // A missing end has no type to judge, so it yields no problem here.
  if (subject == nullptr || object == nullptr) return "";
  VerbMatch match;
  try {
    match = lookupVerb(store.verbs, relation.verb);
  } catch (const VetkarError&) {
    return "";
  }
  return domainRangeProblem(relation, *subject, *object, *match.verb);
}

std::string domainRangeProblem(const Relation& relation, const Entity& subject,
                               const Entity& object, const VerbDecl& verb) {
  if (typeMatches(verb.from, subject.type) && typeMatches(verb.to, object.type))
    return "";
  if (verb.symmetric && typeMatches(verb.from, object.type) &&
      typeMatches(verb.to, subject.type))
    return "";
  return "domain/range mismatch: " + relation.subject + " (" + subject.type +
         ") " + relation.verb + " " + relation.object + " (" + object.type +
         "); verb expects " + verb.from + " -> " + verb.to;
}

bool reaches(const std::vector<Relation>& relations, std::string_view verb,
             std::string_view start, std::string_view target) {
  // Answered before the graph is built, so an id reaches itself even when no relation names it.
  if (start == target) return true;
  RelationGraph graph(relations,
                      [verb](const Relation& r) { return r.verb == verb; });
  return graphReaches(graph, graph.node(start), graph.node(target));
}

}  // namespace vetkar
