#include "lint/clean.h"

#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "core/graph.h"
#include "core/text.h"
#include "lint/report.h"
#include "lint/triple_key.h"
#include "platform/platform.h"
#include "query/display.h"
#include "store/entity_file.h"
#include "store/relations_file.h"

namespace vetkar {

namespace {

// A generic relates-to adds nothing once another verb links the same two
// entities; its note is kept on the least typed relation of the pair so that
// the choice does not depend on the order of the file.
void dropCoveredRelatesTo(std::vector<Relation>& working,
                          std::vector<std::string>& lines) {
  std::unordered_map<PairKey, size_t, PairKeyHash> leastTyped;
  for (size_t i = 0; i < working.size(); ++i) {
    const Relation& r = working[i];
    if (r.verb == "relates-to") continue;
    auto [found, added] =
        leastTyped.try_emplace(PairKey(r.subject, r.object), i);
    // Strictly less: of identical triples the first in the list is chosen.
    if (!added && compareRelations(r, working[found->second]) < 0)
      found->second = i;
  }
  if (leastTyped.empty()) return;

  std::vector<bool> covered(working.size(), false);
  bool any = false;
  for (size_t i = 0; i < working.size(); ++i) {
    const Relation& r = working[i];
    if (r.verb != "relates-to") continue;
    auto found = leastTyped.find(PairKey(r.subject, r.object));
    if (found == leastTyped.end()) continue;
    covered[i] = any = true;
    Relation& typed = working[found->second];
    std::string line = "removed relation " + relationKey(r) +
                       noteSuffix(r.note) +
                       " (pair already linked by a typed verb)";
    if (!r.note.empty()) {
      typed.note = typed.note.empty() ? r.note : typed.note + " | " + r.note;
      line += "; note appended to " + relationKey(typed);
    }
    lines.push_back(std::move(line));
  }
  if (!any) return;

  std::vector<Relation> kept;
  kept.reserve(working.size());
  for (size_t i = 0; i < working.size(); ++i)
    if (!covered[i]) kept.push_back(std::move(working[i]));
  working = std::move(kept);
}

// Transitive reduction of part-of, one relation at a time in list order: each
// is judged against the part-of relations still present at that moment, so
// of two identical relations the first goes and its twin stays. The search
// only walks the chain above one subject.
void dropImpliedPartOf(std::vector<Relation>& working,
                       std::vector<std::string>& lines) {
  auto isPartOf = [](const Relation& r) { return r.verb == "part-of"; };
  RelationGraph graph(working, isPartOf);
  std::vector<bool> removed(working.size(), false);
  std::vector<uint32_t> visitedIn(graph.nodeCount(), 0);
  uint32_t judgement = 0;
  std::vector<uint32_t> stack;
  bool any = false;

  for (uint32_t j = 0; j < working.size(); ++j) {
    if (!isPartOf(working[j])) continue;
    uint32_t start = graph.subjectNode(j), target = graph.objectNode(j);
    bool implied = start == target;
    ++judgement;
    stack.assign(1, start);
    visitedIn[start] = judgement;
    while (!implied && !stack.empty()) {
      uint32_t current = stack.back();
      stack.pop_back();
      for (uint32_t edge : graph.outgoing(current)) {
        if (edge == j || removed[edge]) continue;
        uint32_t next = graph.objectNode(edge);
        if (next == target) {
          implied = true;
          break;
        }
        if (visitedIn[next] != judgement) {
          visitedIn[next] = judgement;
          stack.push_back(next);
        }
      }
    }
    if (!implied) continue;
    removed[j] = any = true;
    const Relation& r = working[j];
    lines.push_back("removed relation " + relationKey(r) + noteSuffix(r.note) +
                    " (implied by a part-of chain)");
  }
  if (!any) return;

  std::vector<Relation> kept;
  kept.reserve(working.size());
  for (size_t i = 0; i < working.size(); ++i)
    if (!removed[i]) kept.push_back(std::move(working[i]));
  working = std::move(kept);
}

// Deleting a tombstone can leave the tombstone it redirected to unreferenced.
// Counting the references to each tombstone and always taking the earliest
// unreferenced one in entity order removes them in the order of repeated
// passes from the first entity, without repeating the passes.
void dropUnreferencedTombstones(Store& store, std::vector<std::string>& lines) {
  struct Tombstone {
    std::string id, redirect;
    size_t references = 0;
  };
  std::vector<Tombstone> tombstones;
  for (const Entity& entity : store.entities)
    if (isTombstone(entity)) tombstones.push_back({entity.id, entity.redirect});
  if (tombstones.empty()) return;

  std::unordered_map<std::string_view, size_t> byId;
  byId.reserve(tombstones.size());
  for (size_t i = 0; i < tombstones.size(); ++i)
    byId.emplace(tombstones[i].id, i);
  auto countReference = [&](std::string_view id) {
    auto found = byId.find(id);
    if (found != byId.end()) ++tombstones[found->second].references;
  };
  for (const Relation& r : store.relations) {
    countReference(r.subject);
    if (r.object != r.subject) countReference(r.object);
  }
  // A tombstone that redirects to itself refers to itself and stays.
  for (const Tombstone& tombstone : tombstones)
    countReference(tombstone.redirect);

  std::priority_queue<size_t, std::vector<size_t>, std::greater<>> unreferenced;
  for (size_t i = 0; i < tombstones.size(); ++i)
    if (tombstones[i].references == 0) unreferenced.push(i);
  while (!unreferenced.empty()) {
    const Tombstone& tombstone = tombstones[unreferenced.top()];
    unreferenced.pop();
    const Entity* entity = store.entities.find(tombstone.id);
    // The file it was read from, never another one that its id names.
    std::string file = entity->file;
    std::string path = loadedEntityPath(store, *entity);
    if (platform::pathExists(path)) platform::removeFile(path);
    store.entities.erase(tombstone.id);
    lines.push_back("removed tombstone entities/" + file + ".md (merged into " +
                    tombstone.redirect + ", unreferenced)");
    auto target = byId.find(tombstone.redirect);
    if (target != byId.end() && --tombstones[target->second].references == 0)
      unreferenced.push(target->second);
  }
}

}  // namespace

std::string lintClean(Store& store) {
  requireWellFormedRelations(store);
  std::vector<std::string> lines;
  std::vector<Relation> working = store.relations;
  dropCoveredRelatesTo(working, lines);
  dropImpliedPartOf(working, lines);
  if (working != store.relations) {
    store.relations = std::move(working);
    saveRelations(store);
  }
  dropUnreferencedTombstones(store, lines);
  if (lines.empty()) return "nothing to clean";
  return join(lines, "\n");
}

}  // namespace vetkar
