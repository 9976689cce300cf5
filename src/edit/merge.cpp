#include "edit/merge.h"

#include <unordered_map>
#include <unordered_set>

#include "core/error.h"
#include "core/text.h"
#include "edit/cycles.h"
#include "edit/verbs.h"
#include "store/entity_file.h"
#include "store/relations_file.h"
#include "store/store.h"

namespace vetkar {

std::vector<Relation> mergedRelations(const std::vector<VerbDecl>& verbs,
                                      const std::vector<Relation>& relations,
                                      std::string_view from,
                                      std::string_view target) {
  // A memory holds a handful of verbs and up to a million relations: look
  // each distinct verb up once. Undeclared verbs count as not symmetric.
  std::unordered_map<std::string_view, bool> symmetricVerbs;
  auto isSymmetric = [&](const std::string& verb) {
    auto [entry, added] = symmetricVerbs.try_emplace(verb, false);
    if (added) {
      try {
        entry->second = lookupVerb(verbs, verb).verb->symmetric;
      } catch (const VetkarError&) {
      }
    }
    return entry->second;
  };

  std::vector<Relation> merged;
  merged.reserve(relations.size());
  for (const Relation& original : relations) {
    Relation relation = original;
    if (relation.subject == from) relation.subject = target;
    if (relation.object == from) relation.object = target;
    if (relation.subject == relation.object) continue;
    // Every symmetric relation is re-ordered, not only the rewritten ones, so
    // a hand-edited file comes out in canonical form. (The verb is looked up
    // through `original`: the cache keeps views of the input's strings.)
    if (isSymmetric(original.verb) && relation.object < relation.subject)
      std::swap(relation.subject, relation.object);
    merged.push_back(std::move(relation));
  }
  return normalizeRelations(std::move(merged));
}

void carryAliases(const std::vector<std::string>& from,
                  std::vector<std::string>& into) {
  std::unordered_set<std::string> known;
  for (const std::string& alias : into) known.insert(lowerAscii(alias));
  for (const std::string& alias : from) {
    if (known.insert(lowerAscii(alias)).second) into.push_back(alias);
  }
}

std::string merge(Store& store, const std::string& from,
                  const std::string& into) {
  requireWellFormedRelations(store);
  const Entity* source = store.entities.find(from);
  if (source == nullptr) fail("entity not found: " + from);
  if (isTombstone(*source))
    fail(from + " is already merged into " + source->redirect);
  std::string target = resolveId(store, into);
  if (target == from) fail("cannot merge an entity into itself");
  // Both entity files are written under their ids and the target takes the
  // place of `from` in relations.tsv: refuse ids that cannot be written
  // before the first file changes.
  requireSafeEntityId(target);
  requireSafeEntityId(from);
  requireStorableRelationId(target);

  std::vector<Relation> relations =
      mergedRelations(store.verbs, store.relations, from, target);
  if (std::vector<std::string> cycles = findCycles(relations); !cycles.empty())
    fail("merge would create a cycle: " + cycles.front());

  Entity tombstone = *source;
  Entity survivor = *store.entities.find(target);
  if (tombstone.type != survivor.type)
    store.warnings.push_back("merging different types: " + from + " (" +
                             tombstone.type + ") into " + target + " (" +
                             survivor.type + ")");
  carryAliases(tombstone.aliases, survivor.aliases);
  tombstone.redirect = target;
  tombstone.aliases.clear();
  tombstone.body = "Merged into " + target + ".";

  // Both saves must be possible before the first one writes.
  requireSavableEntity(store, survivor);
  requireSavableEntity(store, tombstone);
  saveEntity(store, survivor);
  saveEntity(store, tombstone);
  store.relations = std::move(relations);
  saveRelations(store);
  return "merged " + from + " into " + target;
}

}  // namespace vetkar
