/*
 * Resolves verb names against the schema's declarations and uses the result to bring relations
 * into one stored form and to check the types at their ends. Lookups give a declaration plus
 * whether the name was its inverse; canonicalRelation turns that flag into a swap of subject and
 * object. Matches point into the caller's vector of declarations, so it must outlive them and not
 * be changed meanwhile.
 */
#include "store/verbs.h"

#include "core/error.h"
#include "core/names.h"
#include "core/text.h"

namespace vetkar {

std::optional<VerbMatch> findVerb(const std::vector<VerbDecl>& verbs,
                                  std::string_view name) {
  for (const VerbDecl& verb : verbs) {
    if (verb.name == name) return VerbMatch{&verb, false};
  }
  // A second pass, so that a verb's own name wins over an equal inverse declared earlier.
  for (const VerbDecl& verb : verbs) {
    if (!verb.inverse.empty() && verb.inverse == name)
      return VerbMatch{&verb, true};
  }
  return std::nullopt;
}

VerbMatch lookupVerb(const std::vector<VerbDecl>& verbs,
                     std::string_view name) {
  std::optional<VerbMatch> match = findVerb(verbs, name);
  if (!match) fail("unknown verb: " + std::string(name));
  return *match;
}

const VerbMatch* VerbLookup::find(std::string_view name) {
  auto found = matches_.find(name);
  // A miss is stored too, as an empty optional, so an unknown name is searched for once.
  if (found == matches_.end())
    found = matches_.emplace(std::string(name), findVerb(verbs_, name)).first;
  return found->second ? &*found->second : nullptr;
}

Relation canonicalRelation(const std::vector<VerbDecl>& verbs,
                           std::string_view subject, std::string_view verbName,
                           std::string_view object) {
  VerbMatch match = lookupVerb(verbs, verbName);
  Relation relation{
      std::string(subject), match.verb->name, std::string(object), {}};
  // With uses declared as having the inverse used-by, "b used-by a" becomes "a uses b".
  if (match.viaInverse) std::swap(relation.subject, relation.object);
  if (!inStoredOrder(*match.verb, relation.subject, relation.object))
    std::swap(relation.subject, relation.object);
  return relation;
}

bool inStoredOrder(const VerbDecl& verb, std::string_view subject,
                   std::string_view object) {
  // Equal ids count as ordered, so a self-relation is not swapped.
  return !verb.symmetric || compareBytes(subject, object) <= 0;
}

bool typeMatches(std::string_view declared, std::string_view actual) {
  return declared == kAnyType || declared == actual;
}

std::string domainRangeProblem(const Store& store, const Relation& relation) {
  const Entity* subject = store.entities.find(relation.subject);
  const Entity* object = store.entities.find(relation.object);
  // An unknown entity or verb gives no type mismatch to report.
  if (subject == nullptr || object == nullptr) return "";
  std::optional<VerbMatch> match = findVerb(store.verbs, relation.verb);
  if (!match) return "";
  return domainRangeProblem(relation, *subject, *object, *match->verb);
}

std::string domainRangeProblem(const Relation& relation, const Entity& subject,
                               const Entity& object, const VerbDecl& verb) {
  if (typeMatches(verb.from, subject.type) && typeMatches(verb.to, object.type))
    return "";
  // A symmetric relation's ends are ordered by id, not type, so the declared types may fit the
  // other way round.
  if (verb.symmetric && typeMatches(verb.from, object.type) &&
      typeMatches(verb.to, subject.type))
    return "";
  return "domain/range mismatch: " + relation.subject + " (" + subject.type +
         ") " + relation.verb + " " + relation.object + " (" + object.type +
         "); verb expects " + verb.from + " -> " + verb.to;
}

}  // namespace vetkar
