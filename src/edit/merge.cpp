#include "edit/merge.h"

#include <unordered_set>

#include "core/error.h"
#include "core/text.h"
#include "store/cycles.h"
#include "store/entity_file.h"
#include "store/relations_file.h"
#include "store/store.h"
#include "store/verbs.h"

namespace vetkar {

std::vector<Relation> mergedRelations(const std::vector<VerbDecl>& verbs,
                                      std::vector<Relation> relations,
                                      std::string_view from,
                                      std::string_view target) {
  // Undeclared verbs count as not symmetric.
  VerbLookup lookup(verbs);
  for (Relation& relation : relations) {
    if (relation.subject == from) relation.subject = target;
    if (relation.object == from) relation.object = target;
    // Every symmetric relation is re-ordered, not only the rewritten ones, so
    // a hand-edited file comes out in canonical form.
    const VerbMatch* match = lookup.find(relation.verb);
    if (match != nullptr &&
        !inStoredOrder(*match->verb, relation.subject, relation.object))
      std::swap(relation.subject, relation.object);
  }
  std::erase_if(relations, [](const Relation& relation) {
    return relation.subject == relation.object;
  });
  return normalizeRelations(std::move(relations));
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

  // Rewritten in place: a copy beside the Store's would double the largest
  // thing in memory. A refused merge ends the run, and nothing is written
  // before the last check has passed.
  store.relations =
      mergedRelations(store.verbs, std::move(store.relations), from, target);
  if (std::vector<std::string> cycles = findCycles(store.relations);
      !cycles.empty())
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

  // Both saves must be possible before the first one writes, and the three
  // files change together or not at all.
  requireSavableEntity(store, survivor);
  requireSavableEntity(store, tombstone);
  FileChange change;
  saveEntity(store, survivor, change);
  saveEntity(store, tombstone, change);
  saveRelations(store, change);
  change.commit();
  return "merged " + from + " into " + target;
}

}  // namespace vetkar
