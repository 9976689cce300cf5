#include "edit/merge.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "core/chunks.h"
#include "core/error.h"
#include "core/text.h"
#include "store/cycles.h"
#include "store/entity_file.h"
#include "store/relation_order.h"
#include "store/relations_file.h"
#include "store/store.h"
#include "store/verbs.h"

namespace vetkar {

namespace {

// Relations one task of the rewrite takes at a time.
constexpr size_t kMergePiece = 16384;

// The names under which a relation's verb is symmetric: the verbs' own
// names and inverse names that findVerb leads to a symmetric verb. Undeclared
// verbs count as not symmetric. A schema has a handful, so a relation is
// checked by a few comparisons instead of a lookup.
std::vector<Atom> symmetricNames(const std::vector<VerbDecl>& verbs) {
  std::vector<Atom> names;
  for (const VerbDecl& verb : verbs)
    for (std::string_view name :
         {std::string_view(verb.name), std::string_view(verb.inverse)}) {
      if (name.empty()) continue;
      std::optional<VerbMatch> match = findVerb(verbs, name);
      if (match && match->verb->symmetric &&
          std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
    }
  return names;
}

}  // namespace

std::vector<Relation> mergedRelations(const std::vector<VerbDecl>& verbs,
                                      std::vector<Relation> relations,
                                      std::string_view from,
                                      std::string_view target,
                                      RelationsOrder order,
                                      RelationsChange* changedLoaded) {
  std::vector<Atom> symmetric = symmetricNames(verbs);
  // As atoms, each relation's ends are told from them by one integer
  // comparison.
  Atom fromAtom(from), targetAtom(target);
  // Positions, in the list without the dropped relations, of those that
  // changed.
  std::vector<uint32_t> changed;
  auto isSymmetric = [&symmetric](Atom verb) {
    return std::find(symmetric.begin(), symmetric.end(), verb) !=
           symmetric.end();
  };
  // Each piece of the list is rewritten where it lies, on the pool's
  // threads, and notes the relations it dropped and those it moved; the
  // kept ones then close up, piece by piece, in list order.
  struct Rewritten {
    std::vector<size_t> dropped, moved;
  };
  std::vector<Rewritten> pieces(pieceCount(relations.size(), kMergePiece));
  forEachPiece(
      sharedPool(), relations.size(), kMergePiece,
      [&](size_t piece, size_t first, size_t last) {
        Rewritten& rewritten = pieces[piece];
        // Ordering a symmetric relation's ends reads both ids' bytes, which are
        // mostly in no cache: they are fetched some relations ahead.
        constexpr size_t kAhead = 16;
        for (size_t i = first; i < last; ++i) {
          if (i + 2 * kAhead < last &&
              isSymmetric(relations[i + 2 * kAhead].verb)) {
            relations[i + 2 * kAhead].subject.prefetchPlace();
            relations[i + 2 * kAhead].object.prefetchPlace();
          }
          if (i + kAhead < last && isSymmetric(relations[i + kAhead].verb)) {
            relations[i + kAhead].subject.prefetch();
            relations[i + kAhead].object.prefetch();
          }
          Relation& relation = relations[i];
          bool moved = false;
          if (relation.subject == fromAtom) {
            relation.subject = targetAtom;
            moved = true;
          }
          if (relation.object == fromAtom) {
            relation.object = targetAtom;
            moved = true;
          }
          // Every symmetric relation is re-ordered, not only the rewritten
          // ones, so a hand-edited file comes out in canonical form.
          if (isSymmetric(relation.verb) &&
              compareBytes(relation.subject, relation.object) > 0) {
            std::swap(relation.subject, relation.object);
            moved = true;
          }
          if (relation.subject == relation.object)
            rewritten.dropped.push_back(i);
          else if (moved)
            rewritten.moved.push_back(i);
        }
      });
  size_t kept = 0, next = 0;
  for (const Rewritten& rewritten : pieces) {
    // Both lists ascend, and no position is in both.
    auto dropped = rewritten.dropped.begin();
    auto moved = rewritten.moved.begin();
    while (dropped != rewritten.dropped.end() ||
           moved != rewritten.moved.end()) {
      bool drop = moved == rewritten.moved.end() ||
                  (dropped != rewritten.dropped.end() && *dropped < *moved);
      size_t at = drop ? *dropped++ : *moved++;
      // The run of unchanged relations before it closes up.
      if (kept != next)
        std::move(relations.begin() + static_cast<std::ptrdiff_t>(next),
                  relations.begin() + static_cast<std::ptrdiff_t>(at),
                  relations.begin() + static_cast<std::ptrdiff_t>(kept));
      kept += at - next;
      next = at + 1;
      if (changedLoaded != nullptr) changedLoaded->gone.push_back(at);
      if (drop) continue;
      if (changedLoaded != nullptr)
        changedLoaded->added.push_back(relations[at]);
      changed.push_back(static_cast<uint32_t>(kept));
      relations[kept++] = relations[at];
    }
  }
  if (kept != next)
    std::move(relations.begin() + static_cast<std::ptrdiff_t>(next),
              relations.end(),
              relations.begin() + static_cast<std::ptrdiff_t>(kept));
  kept += relations.size() - next;
  relations.erase(relations.begin() + static_cast<std::ptrdiff_t>(kept),
                  relations.end());
  if (order == RelationsOrder::saved)
    return normalizeChangedRelations(std::move(relations), changed);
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
  bool ordered = requireWellFormedRelations(store);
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
  RelationsChange changed;
  store.relations = mergedRelations(
      store.verbs, std::move(store.relations), from, target,
      ordered ? RelationsOrder::saved : RelationsOrder::unknown, &changed);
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
  saveRelations(store, change, RelationsOrder::saved, &changed);
  change.commit();
  return "merged " + from + " into " + target;
}

}  // namespace vetkar
