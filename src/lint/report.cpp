#include "lint/report.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/error.h"
#include "edit/cycles.h"
#include "edit/verbs.h"
#include "lint/triple_key.h"

namespace vetkar {

namespace {

// lookupVerb raises for an undeclared verb; a file with a million relations
// under a few verb names should not pay for one exception per relation, so
// each name is looked up once.
class VerbCache {
 public:
  explicit VerbCache(const std::vector<VerbDecl>& verbs) : verbs_(verbs) {}

  // nullopt for an undeclared verb.
  const std::optional<VerbMatch>& find(std::string_view name) {
    auto found = matches_.find(name);
    if (found != matches_.end()) return found->second;
    std::optional<VerbMatch> match;
    try {
      match = lookupVerb(verbs_, name);
    } catch (const VetkarError&) {
    }
    return matches_.emplace(name, match).first->second;
  }

 private:
  const std::vector<VerbDecl>& verbs_;
  std::unordered_map<std::string_view, std::optional<VerbMatch>> matches_;
};

}  // namespace

std::string relationKey(const Relation& relation) {
  return relation.subject + " " + relation.verb + " " + relation.object;
}

LintReport lintReport(const Store& store) {
  std::vector<std::string> errors, warnings;

  for (const std::string& message : store.schemaErrors)
    errors.push_back(message);
  for (const std::string& message : store.entityErrors)
    errors.push_back(message);
  for (const std::string& message : store.malformedLines)
    errors.push_back("relations.tsv: malformed " + message);

  VerbCache verbs(store.verbs);
  std::unordered_set<TripleKey, TripleKeyHash> seen;
  seen.reserve(store.relations.size());
  for (const Relation& r : store.relations) {
    const std::optional<VerbMatch>& match = verbs.find(r.verb);
    if (!match) {
      errors.push_back("unknown verb: " + relationKey(r));
    } else if (match->viaInverse) {
      errors.push_back("relation uses inverse verb name (store canonical '" +
                       match->verb->name + "'): " + relationKey(r));
    }
    for (const std::string* id : {&r.subject, &r.object}) {
      const Entity* entity = store.entities.find(*id);
      if (entity == nullptr)
        errors.push_back("dangling id " + *id + " in: " + relationKey(r));
      else if (isTombstone(*entity))
        warnings.push_back("relation references merged tombstone " + *id +
                           ": " + relationKey(r));
    }
    if (r.subject == r.object)
      errors.push_back("self relation: " + relationKey(r));
    if (!seen.insert(TripleKey(r)).second)
      errors.push_back("duplicate relation: " + relationKey(r));
    if (!match) continue;
    if (match->verb->symmetric && r.object < r.subject)
      errors.push_back(
          "non-canonical symmetric relation (subject must sort first): " +
          relationKey(r));
    std::string problem = domainRangeProblem(store, r);
    if (!problem.empty()) warnings.push_back(std::move(problem));
  }

  for (std::string& message : findCycles(store.relations))
    errors.push_back(std::move(message));

  std::unordered_set<std::string_view> referenced;
  referenced.reserve(store.relations.size());
  for (const Relation& r : store.relations) {
    referenced.insert(r.subject);
    referenced.insert(r.object);
  }
  std::unordered_set<std::string_view> typeNames;
  for (const TypeDecl& type : store.types) typeNames.insert(type.name);
  for (const Entity& entity : store.entities) {
    bool live = !isTombstone(entity);
    if (live && entity.type != "preference" && !referenced.contains(entity.id))
      warnings.push_back("orphan entity: " + entity.id);
    if (entity.id != entity.file)
      warnings.push_back("entity id " + entity.id + " differs from filename " +
                         entity.file + ".md");
    if (live && !typeNames.contains(entity.type))
      warnings.push_back("entity " + entity.id +
                         " has type not in schema: " + entity.type);
  }

  std::string text;
  for (const std::string& e : errors) text += "error: " + e + "\n";
  for (const std::string& w : warnings) text += "warning: " + w + "\n";
  text += std::to_string(errors.size()) + " errors, " +
          std::to_string(warnings.size()) + " warnings";
  return {std::move(text), errors.size()};
}

}  // namespace vetkar
