#include "lint/clean.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "core/graph.h"
#include "core/names.h"
#include "core/relation_text.h"
#include "core/text.h"
#include "lint/pair_key.h"
#include "platform/platform.h"
#include "store/entity_file.h"
#include "store/relations_file.h"

namespace vetkar {

namespace {

// Removes the marked relations, keeping the order of the rest.
void removeMarked(std::vector<Relation>& relations,
                  const std::vector<bool>& marked) {
  size_t kept = 0;
  for (size_t i = 0; i < relations.size(); ++i) {
    if (marked[i]) continue;
    if (kept != i) relations[kept] = std::move(relations[i]);
    ++kept;
  }
  relations.erase(relations.begin() + static_cast<std::ptrdiff_t>(kept),
                  relations.end());
}

// A generic relates-to adds nothing once another verb links the same two
// entities; its note is kept on the least typed relation of the pair so that
// the choice does not depend on the order of the file.
void dropCoveredRelatesTo(std::vector<Relation>& relations,
                          std::vector<std::string>& lines) {
  auto pairOf = [&](uint32_t i) {
    return PairKey(relations[i].subject, relations[i].object);
  };
  // The typed relations ordered by the hash of their pair, then by the pair,
  // within a pair by triple and then by position: each pair's first is its
  // least typed relation, and of identical triples the first in the list.
  // The hash spares most comparisons a look at the ids, and the sorted
  // positions cost 8 bytes a relation where a hash map from pairs would
  // cost some 64.
  struct Typed {
    uint32_t hash;
    uint32_t position;
  };
  auto hashOf = [](const PairKey& pair) {
    return static_cast<uint32_t>(PairKeyHash{}(pair));
  };
  auto pairLess = [](const PairKey& a, const PairKey& b) {
    if (int c = compareBytes(a.first, b.first); c != 0) return c < 0;
    return a.second < b.second;
  };
  std::vector<Typed> typed;
  for (uint32_t i = 0; i < relations.size(); ++i)
    if (relations[i].verb != kRelatesTo)
      typed.push_back({hashOf(pairOf(i)), i});
  if (typed.empty()) return;
  std::sort(typed.begin(), typed.end(), [&](const Typed& a, const Typed& b) {
    if (a.hash != b.hash) return a.hash < b.hash;
    PairKey pairA = pairOf(a.position), pairB = pairOf(b.position);
    if (!(pairA == pairB)) return pairLess(pairA, pairB);
    int c = compareRelations(relations[a.position], relations[b.position]);
    if (c != 0) return c < 0;
    return a.position < b.position;
  });

  std::vector<bool> covered(relations.size(), false);
  bool any = false;
  for (uint32_t i = 0; i < relations.size(); ++i) {
    const Relation& r = relations[i];
    if (r.verb != kRelatesTo) continue;
    PairKey pair = pairOf(i);
    Typed key{hashOf(pair), i};
    auto found = std::lower_bound(typed.begin(), typed.end(), key,
                                  [&](const Typed& t, const Typed& k) {
                                    if (t.hash != k.hash)
                                      return t.hash < k.hash;
                                    return pairLess(pairOf(t.position), pair);
                                  });
    if (found == typed.end() || found->hash != key.hash ||
        !(pairOf(found->position) == pair))
      continue;
    covered[i] = any = true;
    Relation& least = relations[found->position];
    std::string line = "removed relation " + relationText(r) +
                       noteSuffix(r.note) +
                       " (pair already linked by a typed verb)";
    if (!r.note.empty()) {
      least.note = least.note.empty() ? r.note : least.note + " | " + r.note;
      line += "; note appended to " + relationText(least);
    }
    lines.push_back(std::move(line));
  }
  if (any) removeMarked(relations, covered);
}

// Transitive reduction of part-of, one relation at a time in list order: each
// is judged against the part-of relations still present at that moment, so
// of two identical relations the first goes and its twin stays. The search
// only walks the chain above one subject.
void dropImpliedPartOf(std::vector<Relation>& relations,
                       std::vector<std::string>& lines) {
  auto isPartOf = [](const Relation& r) { return r.verb == kPartOf; };
  RelationGraph graph(relations, isPartOf);
  std::vector<bool> removed(relations.size(), false);
  std::vector<uint32_t> visitedIn(graph.nodeCount(), 0);
  uint32_t judgement = 0;
  std::vector<uint32_t> stack;
  bool any = false;

  for (uint32_t j = 0; j < relations.size(); ++j) {
    if (!isPartOf(relations[j])) continue;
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
    const Relation& r = relations[j];
    lines.push_back("removed relation " + relationText(r) + noteSuffix(r.note) +
                    " (implied by a part-of chain)");
  }
  if (any) removeMarked(relations, removed);
}

// Deleting a tombstone can leave the tombstone it redirected to unreferenced.
// Counting the references to each tombstone and always taking the earliest
// unreferenced one in entity order removes them in the order of repeated
// passes from the first entity, without repeating the passes.
void dropUnreferencedTombstones(Store& store, std::vector<std::string>& lines,
                                FileChange& change) {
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
    // Another copy would take its place at the next load.
    requireSingleEntityFile(store, tombstone.id);
    std::string path = loadedEntityPath(store, *entity);
    if (platform::pathExists(path)) change.remove(path);
    store.entities.erase(tombstone.id);
    lines.push_back("removed tombstone entities/" + file + ".md (merged into " +
                    tombstone.redirect + ", unreferenced)");
    auto target = byId.find(tombstone.redirect);
    if (target != byId.end() && --tombstones[target->second].references == 0)
      unreferenced.push(target->second);
  }
}

}  // namespace

std::vector<std::string> lintCleanChanges(Store& store) {
  requireWellFormedRelations(store);
  std::vector<std::string> lines;
  // Both passes work inside the Store's list (a copy would double the
  // largest thing in memory) and only ever remove relations, moving a note
  // onto another just when they remove one.
  // relations.tsv and the deletions change together or not at all.
  FileChange change;
  size_t before = store.relations.size();
  dropCoveredRelatesTo(store.relations, lines);
  dropImpliedPartOf(store.relations, lines);
  if (store.relations.size() != before) saveRelations(store, change);
  dropUnreferencedTombstones(store, lines, change);
  change.commit();
  return lines;
}

std::string formatCleanChanges(const std::vector<std::string>& changes) {
  if (changes.empty()) return "nothing to clean";
  return join(changes, "\n");
}

std::string lintClean(Store& store) {
  return formatCleanChanges(lintCleanChanges(store));
}

}  // namespace vetkar
