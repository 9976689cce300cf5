#include "edit/rm.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "core/chunks.h"
#include "core/error.h"
#include "core/names.h"
#include "core/relation_text.h"
#include "core/text.h"
#include "platform/platform.h"
#include "store/entity_file.h"
#include "store/relations_file.h"

namespace vetkar {

namespace {

// Relations one task of the search takes at a time.
constexpr size_t kRmPiece = 16384;

}  // namespace

RemovalObstacles findRemovalObstacles(const Store& store, std::string_view id) {
  RemovalObstacles obstacles;
  // As atoms, a relation is told apart by integer comparisons. Each piece
  // of a list keeps what it finds, joined in piece order: list order.
  Atom idAtom(id), appliesTo(kAppliesTo);
  const std::vector<Relation>& relations = store.relations;
  struct Found {
    std::vector<size_t> touching;
    std::vector<Atom> appliesToId;  // subjects of applies-to relations to id
  };
  std::vector<Found> pieces(pieceCount(relations.size(), kRmPiece));
  forEachPiece(sharedPool(), relations.size(), kRmPiece,
               [&](size_t piece, size_t first, size_t last) {
                 Found& found = pieces[piece];
                 for (size_t i = first; i < last; ++i) {
                   const Relation& relation = relations[i];
                   if (relation.subject == idAtom || relation.object == idAtom)
                     found.touching.push_back(i);
                   if (relation.verb == appliesTo && relation.object == idAtom)
                     found.appliesToId.push_back(relation.subject);
                 }
               });
  // Only a subject with an applies-to target that is the id can lose its
  // every target: those are looked for among the others. They are kept in
  // the order of their atoms' numbers, so that a hub that many preferences
  // apply to costs a search of them per relation, not a pass over them.
  auto byNumber = [](Atom a, Atom b) { return a.index() < b.index(); };
  std::vector<Atom> onlyTargetsId;
  for (const Found& found : pieces) {
    for (size_t i : found.touching) {
      obstacles.touching.push_back(relations[i]);
      obstacles.touchingAt.push_back(i);
    }
    onlyTargetsId.insert(onlyTargetsId.end(), found.appliesToId.begin(),
                         found.appliesToId.end());
  }
  std::sort(onlyTargetsId.begin(), onlyTargetsId.end(), byNumber);
  onlyTargetsId.erase(std::unique(onlyTargetsId.begin(), onlyTargetsId.end()),
                      onlyTargetsId.end());
  if (!onlyTargetsId.empty()) {
    std::vector<std::vector<Atom>> elsewhere(pieces.size());
    forEachPiece(
        sharedPool(), relations.size(), kRmPiece,
        [&](size_t piece, size_t first, size_t last) {
          for (size_t i = first; i < last; ++i) {
            const Relation& relation = relations[i];
            if (relation.verb == appliesTo && relation.object != idAtom &&
                std::binary_search(onlyTargetsId.begin(), onlyTargetsId.end(),
                                   relation.subject, byNumber))
              elsewhere[piece].push_back(relation.subject);
          }
        });
    std::vector<Atom> targetsElsewhere = joinPieces(elsewhere);
    std::sort(targetsElsewhere.begin(), targetsElsewhere.end(), byNumber);
    std::erase_if(onlyTargetsId, [&](Atom subject) {
      return std::binary_search(targetsElsewhere.begin(),
                                targetsElsewhere.end(), subject, byNumber);
    });
  }
  // The preferences whose every target is the id, by their ids' bytes.
  std::unordered_set<std::string_view> widenedIds;
  for (Atom subject : onlyTargetsId) widenedIds.insert(subject.view());
  // The entities in runs of positions, each run's finds joined in order.
  const EntityMap& entities = store.entities;
  struct Held {
    std::vector<std::string> redirectors, widened;
  };
  std::vector<Held> runs(pieceCount(entities.positions(), kRmPiece));
  forEachPiece(sharedPool(), entities.positions(), kRmPiece,
               [&](size_t run, size_t first, size_t last) {
                 Held& held = runs[run];
                 for (size_t position = first; position < last; ++position) {
                   const Entity* entity = entities.atPosition(position);
                   if (entity == nullptr) continue;
                   if (entity->redirect == id)
                     held.redirectors.push_back(entity->id);
                   if (entity->type != kPreferenceType || entity->id == id)
                     continue;
                   if (widenedIds.contains(entity->id))
                     held.widened.push_back(entity->id);
                 }
               });
  for (Held& held : runs) {
    for (std::string& redirector : held.redirectors)
      obstacles.redirectors.push_back(std::move(redirector));
    for (std::string& widened : held.widened)
      obstacles.widenedPreferences.push_back(std::move(widened));
  }
  return obstacles;
}

namespace {

std::string relationLines(const std::vector<Relation>& relations) {
  std::vector<std::string> lines;
  lines.reserve(relations.size());
  for (const Relation& relation : relations)
    lines.push_back("  " + relationLine(relation));
  return join(lines, "\n");
}

std::string redirectLines(const std::vector<std::string>& redirectors,
                          const std::string& id) {
  std::vector<std::string> lines;
  for (const std::string& redirector : redirectors)
    lines.push_back("  " + redirector + " -> " + id);
  return join(lines, "\n");
}

std::string indentedLines(const std::vector<std::string>& ids) {
  std::vector<std::string> lines;
  for (const std::string& id : ids) lines.push_back("  " + id);
  return join(lines, "\n");
}

// Raises the first refusal that applies, in the order the checks matter to
// the user: other entities' data before the entity's own relations.
void refuseIfBlocked(const Entity& entity, const RemovalObstacles& obstacles,
                     bool cascade) {
  const std::string& id = entity.id;
  if (!isTombstone(entity) && !obstacles.redirectors.empty())
    fail("refusing to remove " + id + ": merge tombstones point to it:\n" +
         redirectLines(obstacles.redirectors, id));
  if (!obstacles.widenedPreferences.empty())
    fail("refusing to remove " + id +
         ": it would widen the scope of preference(s) to everywhere (their "
         "only applies-to target); relink or remove them first:\n" +
         indentedLines(obstacles.widenedPreferences));
  if (isTombstone(entity)) {
    if (obstacles.touching.empty() && obstacles.redirectors.empty()) return;
    std::string message = "refusing to remove tombstone " + id +
                          " (merged into " + entity.redirect +
                          "); still referenced, resolve first:";
    if (!obstacles.touching.empty())
      message += "\nrelations:\n" + relationLines(obstacles.touching);
    if (!obstacles.redirectors.empty())
      message += "\nredirects:\n" + redirectLines(obstacles.redirectors, id);
    fail(message);
  }
  if (!obstacles.touching.empty() && !cascade)
    fail("refusing to remove " + id + ": it has " +
         std::to_string(obstacles.touching.size()) +
         " relation(s) (use --cascade to remove them too):\n" +
         relationLines(obstacles.touching));
}

}  // namespace

std::string rm(Store& store, const std::string& id, bool cascade) {
  bool ordered = requireWellFormedRelations(store);
  const Entity* found = store.entities.find(id);
  if (found == nullptr) fail("entity not found: " + id);
  const Entity entity = *found;
  RemovalObstacles obstacles = findRemovalObstacles(store, id);
  refuseIfBlocked(entity, obstacles, cascade);
  // Another copy would take its place at the next load.
  requireSingleEntityFile(store, id);

  std::vector<std::string> result;
  FileChange change;
  if (!obstacles.touching.empty()) {
    // The search found where they are: the rest moves up in runs.
    std::vector<Relation>& relations = store.relations;
    const std::vector<size_t>& at = obstacles.touchingAt;
    auto begin = relations.begin();
    size_t kept = at.front();
    for (size_t k = 0; k < at.size(); ++k) {
      size_t next = k + 1 < at.size() ? at[k + 1] : relations.size();
      std::move(begin + static_cast<std::ptrdiff_t>(at[k] + 1),
                begin + static_cast<std::ptrdiff_t>(next),
                begin + static_cast<std::ptrdiff_t>(kept));
      kept += next - at[k] - 1;
    }
    relations.resize(kept);
    RelationsChange changed;
    changed.gone = std::move(obstacles.touchingAt);
    // What is left of a list in saved order is in saved order.
    saveRelations(store, change,
                  ordered ? RelationsOrder::saved : RelationsOrder::unknown,
                  &changed);
    for (const Relation& relation : obstacles.touching)
      result.push_back("removed relation " + relationLine(relation));
  }
  change.remove(loadedEntityPath(store, entity));
  change.commit();
  store.entities.erase(id);
  result.push_back("removed entities/" + std::string(fileStem(entity)) + ".md");
  return join(result, "\n");
}

}  // namespace vetkar
