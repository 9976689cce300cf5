#include "lint/clean.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <numeric>
#include <optional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "core/chunks.h"
#include "core/graph.h"
#include "core/names.h"
#include "core/relation_text.h"
#include "core/text.h"
#include "core/worker_pool.h"
#include "platform/platform.h"
#include "store/entity_file.h"
#include "store/relations_file.h"

namespace vetkar {

namespace {

// Relations handed to one task of the clean-up at a time.
constexpr size_t kCleanPiece = 8192;

// Threads that make the lines of relations.tsv: the disk takes them no
// faster than a few threads make them, and each thread holds blocks of
// lines, so more would only add memory and take processors from the report.
constexpr unsigned kWriteThreads = 4;

// Positions of the entity map handed to one task at a time.
constexpr size_t kEntityPiece = 16384;

// Removed relations handed to one task at a time when their lines are
// made: a few thousand among a million relations.
constexpr size_t kLinePiece = 256;

// How many items ahead of the one in hand a pass asks for the memory it
// will read.
constexpr size_t kAhead = 16;

// A set of pairs of numbers that may tell that it holds one it does not
// hold, never the other way round: a bit for each pair, by a hash of the
// pair, in a table a power of two long.
class PairBits {
 public:
  PairBits() = default;
  // About `bitsEach` bits for each of `pairs` pairs, fewer false answers
  // with more.
  PairBits(size_t pairs, size_t bitsEach) {
    size_t count = 64;
    while (count < bitsEach * pairs) count *= 2;
    shift_ = 64 - static_cast<unsigned>(std::countr_zero(count));
    words_.assign(count / 64, 0);
  }
  void add(uint32_t a, uint32_t b) {
    const uint64_t bit = bitOf(a, b);
    words_[bit / 64] |= uint64_t{1} << (bit % 64);
  }
  bool mayHold(uint32_t a, uint32_t b) const {
    const uint64_t bit = bitOf(a, b);
    return (words_[bit / 64] >> (bit % 64) & 1) != 0;
  }
  // A hint for a pass that asks of many pairs: a table larger than the
  // cache has the bit's memory arrive by the time it is read. The answers
  // are the same without it.
  void prefetch(uint32_t a, uint32_t b) const {
    __builtin_prefetch(&words_[bitOf(a, b) / 64]);
  }

 private:
  uint64_t bitOf(uint32_t a, uint32_t b) const {
    return ((uint64_t{a} << 32 | b) * 0x9E3779B97F4A7C15ull) >> shift_;
  }
  unsigned shift_ = 58;
  std::vector<uint64_t> words_;
};

// Removes the marked relations, keeping the order of the rest.
void removeMarked(std::vector<Relation>& relations,
                  const std::vector<uint8_t>& marked) {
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
// Marks in `removed` what it removes, and lists the positions of
// those it appends a note onto in `notedOnto`, in no order, perhaps more
// than once.
void dropCoveredRelatesTo(std::vector<Relation>& relations,
                          std::vector<std::string>& lines,
                          std::vector<uint8_t>& removed,
                          std::vector<uint32_t>& notedOnto, WorkerPool& pool) {
  // Ids are known by their atoms' numbers, equal exactly when the ids are,
  // so nothing is looked up or numbered before the pass.
  auto low = [&](size_t i) {
    return std::min(relations[i].subject.index(), relations[i].object.index());
  };
  auto high = [&](size_t i) {
    return std::max(relations[i].subject.index(), relations[i].object.index());
  };
  const size_t pieces = pieceCount(relations.size(), kCleanPiece);
  const Atom relatesTo = kRelatesTo;
  std::vector<std::vector<uint32_t>> pieceRelatesTo(pieces);
  forEachPiece(pool, relations.size(), kCleanPiece,
               [&](size_t piece, size_t first, size_t last) {
                 for (size_t i = first; i < last; ++i)
                   if (relations[i].verb == relatesTo)
                     pieceRelatesTo[piece].push_back(static_cast<uint32_t>(i));
               });
  // In list order.
  const std::vector<uint32_t> relatesTos = joinPieces(pieceRelatesTo);
  if (relatesTos.empty()) return;
  // A bit for each pair of a relates-to, by a hash of the pair, some eight
  // bits to one: a typed relation whose bit is clear shares its pair with
  // no relates-to, and most are let go after one look into a set small
  // enough for the cache, where a relates-to may be one relation in three.
  PairBits relatesToPairs(relatesTos.size(), 8);
  for (uint32_t i : relatesTos) relatesToPairs.add(low(i), high(i));
  // The typed relations that may share their pair with a relates-to,
  // ordered by their pair, then by triple, then by position: a pair's first
  // is its least typed relation, and of identical triples the first in the
  // list. 12 bytes such a relation where a hash map from pairs would cost
  // some 64.
  struct Typed {
    uint32_t low, high, position;
  };
  std::vector<std::vector<Typed>> pieceCandidates(pieces);
  forEachPiece(pool, relations.size(), kCleanPiece,
               [&](size_t piece, size_t first, size_t last) {
                 for (size_t i = first; i < last; ++i) {
                   if (i + kAhead < last)
                     relatesToPairs.prefetch(low(i + kAhead), high(i + kAhead));
                   if (relations[i].verb == relatesTo) continue;
                   if (relatesToPairs.mayHold(low(i), high(i)))
                     pieceCandidates[piece].push_back(
                         {low(i), high(i), static_cast<uint32_t>(i)});
                 }
               });
  relatesToPairs = PairBits();
  std::vector<Typed> typed = joinPieces(pieceCandidates);
  if (typed.empty()) return;
  auto samePair = [](const Typed& a, const Typed& b) {
    return a.low == b.low && a.high == b.high;
  };
  auto pairBefore = [](const Typed& a, const Typed& b) {
    return a.low != b.low ? a.low < b.low : a.high < b.high;
  };
  sortOnPool(pool, typed, [&](const Typed& a, const Typed& b) {
    if (!samePair(a, b)) return pairBefore(a, b);
    int c = compareRelations(relations[a.position], relations[b.position]);
    if (c != 0) return c < 0;
    return a.position < b.position;
  });

  // Each relates-to's least typed relation of its pair, or none. Most
  // relates-to share their pair with no typed relation and are let go
  // after one look into a set of bits.
  PairBits typedPairs(typed.size(), 64);
  for (const Typed& t : typed) typedPairs.add(t.low, t.high);
  constexpr uint32_t kNotCovered = UINT32_MAX;
  auto leastOf = [&](uint32_t i) {
    if (!typedPairs.mayHold(low(i), high(i))) return kNotCovered;
    const Typed pair{low(i), high(i), 0};
    auto found = std::lower_bound(typed.begin(), typed.end(), pair, pairBefore);
    return found != typed.end() && samePair(*found, pair) ? found->position
                                                          : kNotCovered;
  };
  // The lines name triples alone, which no note changes, so they are made
  // on every thread; the notes are then appended in list order.
  struct Noted {
    uint32_t from, onto;
  };
  const size_t linePieces = pieceCount(relatesTos.size(), kLinePiece);
  std::vector<std::vector<std::string>> pieceLines(linePieces);
  std::vector<std::vector<Noted>> pieceNoted(linePieces);
  forEachPiece(pool, relatesTos.size(), kLinePiece,
               [&](size_t piece, size_t first, size_t last) {
                 for (size_t k = first; k < last; ++k) {
                   const uint32_t i = relatesTos[k];
                   if (k + kAhead < last)
                     typedPairs.prefetch(low(relatesTos[k + kAhead]),
                                         high(relatesTos[k + kAhead]));
                   uint32_t least = leastOf(i);
                   if (least == kNotCovered) continue;
                   const Relation& r = relations[i];
                   removed[i] = 1;
                   std::string line = "removed relation " + relationText(r) +
                                      noteSuffix(r.note) +
                                      " (pair already linked by a typed verb)";
                   if (!r.note.empty()) {
                     line +=
                         "; note appended to " + relationText(relations[least]);
                     pieceNoted[piece].push_back({i, least});
                   }
                   pieceLines[piece].push_back(std::move(line));
                 }
               });
  for (size_t piece = 0; piece < linePieces; ++piece) {
    for (const Noted& noted : pieceNoted[piece]) {
      Relation& kept = relations[noted.onto];
      const Atom note = relations[noted.from].note;
      kept.note = kept.note.empty() ? note : kept.note + " | " + note;
      notedOnto.push_back(noted.onto);
    }
    for (std::string& line : pieceLines[piece])
      lines.push_back(std::move(line));
  }
}

// Transitive reduction of part-of, one relation at a time in list order: each
// is judged against the part-of relations still present at that moment, so
// of two identical relations the first goes and its twin stays.
//
// Every removal leaves a path in the removed relation's place, so what
// reaches what never changes. For a relation between two entities that lie
// on no cycle, that settles its fate before the pass: it goes when an
// identical one follows it, and the last of its kind goes exactly when a
// path through a third entity joins its ends. Those are found with one
// search from each subject's other parents, cut short by three orders that
// every path respects (the component numbers, the longest path down to a
// root and the longest path up from a leaf). Only a relation touching a
// hand-made cycle, whose fate can depend on the order, is judged at its turn
// by a search over the relations still present.
//
// Marks in `removed` what it removes; a relation marked there already is no
// part-of relation.
void dropImpliedPartOf(const std::vector<Relation>& relations,
                       std::vector<std::string>& lines,
                       std::vector<uint8_t>& removed, WorkerPool& pool) {
  const Atom partOf = kPartOf;
  auto isPartOf = [partOf](const Relation& r) { return r.verb == partOf; };
  RelationGraph graph(relations, isPartOf);
  size_t nodes = graph.nodeCount();
  if (nodes == 0) return;
  std::vector<uint32_t> component = stronglyConnectedComponents(graph);
  size_t components =
      *std::max_element(component.begin(), component.end()) + size_t{1};
  std::vector<uint32_t> members(components, 0);
  for (uint32_t c : component) ++members[c];
  auto onCycle = [&](uint32_t node) { return members[component[node]] > 1; };

  // A relation leads from a component to one with a smaller number, so
  // rising numbers visit every component after all it leads to.
  // Counted out by component; within one, the order does not matter.
  std::vector<uint32_t> byComponent(nodes);
  {
    std::vector<uint32_t> next(components + 1, 0);
    for (uint32_t c : component) ++next[c + 1];
    for (size_t c = 0; c < components; ++c) next[c + 1] += next[c];
    for (uint32_t node = 0; node < nodes; ++node)
      byComponent[next[component[node]]++] = node;
  }
  std::vector<uint32_t> down(components, 0), up(components, 0);
  for (uint32_t node : byComponent)
    for (uint32_t edge : graph.outgoing(node)) {
      uint32_t from = component[node], to = component[graph.objectNode(edge)];
      if (from != to) down[from] = std::max(down[from], down[to] + 1);
    }
  for (auto n = byComponent.rbegin(); n != byComponent.rend(); ++n)
    for (uint32_t edge : graph.outgoing(*n)) {
      uint32_t from = component[*n], to = component[graph.objectNode(edge)];
      if (from != to) up[to] = std::max(up[to], up[from] + 1);
    }

  enum Verdict : uint8_t { kJudgeAtTurn, kImplied, kKept };
  std::vector<uint8_t> verdict(relations.size(), kJudgeAtTurn);
  std::vector<uint32_t> seenIn(nodes, 0), reachedIn(nodes, 0),
      expandedIn(nodes, 0), lastTo(nodes, 0);
  std::vector<uint32_t> parents, stack;
  uint32_t round = 0;
  for (uint32_t subject = 0; subject < nodes; ++subject) {
    if (onCycle(subject)) continue;
    RelationGraph::Span out = graph.outgoing(subject);
    ++round;
    parents.clear();
    for (uint32_t edge : out) {
      uint32_t parent = graph.objectNode(edge);
      if (parent == subject) continue;
      if (seenIn[parent] != round) {
        seenIn[parent] = round;
        parents.push_back(parent);
      }
      lastTo[parent] = edge;
    }
    // The bounds a node must pass to reach any parent off every cycle.
    bool anyTarget = false;
    uint32_t minComponent = UINT32_MAX, minDown = UINT32_MAX, maxUp = 0;
    for (uint32_t parent : parents) {
      if (onCycle(parent)) continue;
      anyTarget = true;
      uint32_t c = component[parent];
      minComponent = std::min(minComponent, c);
      minDown = std::min(minDown, down[c]);
      maxUp = std::max(maxUp, up[c]);
    }
    auto mayReachTarget = [&](uint32_t node) {
      uint32_t c = component[node];
      return c > minComponent && down[c] > minDown && up[c] < maxUp;
    };
    if (anyTarget && parents.size() >= 2) {
      stack.clear();
      for (uint32_t parent : parents) {
        expandedIn[parent] = round;
        if (mayReachTarget(parent)) stack.push_back(parent);
      }
      while (!stack.empty()) {
        uint32_t current = stack.back();
        stack.pop_back();
        for (uint32_t edge : graph.outgoing(current)) {
          uint32_t next = graph.objectNode(edge);
          if (next == current) continue;
          reachedIn[next] = round;
          if (expandedIn[next] != round && mayReachTarget(next)) {
            expandedIn[next] = round;
            stack.push_back(next);
          }
        }
      }
    }
    for (uint32_t edge : out) {
      uint32_t parent = graph.objectNode(edge);
      if (parent == subject || lastTo[parent] != edge)
        verdict[edge] = kImplied;
      else if (!onCycle(parent))
        verdict[edge] = reachedIn[parent] == round ? kImplied : kKept;
    }
  }

  // Off every cycle each verdict stands on its own, and the lines are made
  // on every thread.
  bool anyAtTurn = false;
  for (uint32_t node = 0; node < nodes && !anyAtTurn; ++node)
    anyAtTurn = onCycle(node);
  auto implied = [&](const Relation& r) {
    return "removed relation " + relationText(r) + noteSuffix(r.note) +
           " (implied by a part-of chain)";
  };
  if (!anyAtTurn) {
    size_t pieces = pieceCount(relations.size(), kCleanPiece);
    std::vector<std::vector<std::string>> pieceLines(pieces);
    forEachPiece(pool, relations.size(), kCleanPiece,
                 [&](size_t piece, size_t first, size_t last) {
                   for (size_t j = first; j < last; ++j) {
                     if (verdict[j] != kImplied || !isPartOf(relations[j]))
                       continue;
                     removed[j] = 1;
                     pieceLines[piece].push_back(implied(relations[j]));
                   }
                 });
    for (std::vector<std::string>& some : pieceLines)
      for (std::string& line : some) lines.push_back(std::move(line));
    return;
  }
  // Of the relations marked already, none is part-of, so the marks of the
  // graph's edges are this pass's own.
  std::vector<uint32_t> visitedIn(nodes, 0);
  uint32_t judgement = 0;
  for (uint32_t j = 0; j < relations.size(); ++j) {
    if (!isPartOf(relations[j])) continue;
    bool isImplied = verdict[j] == kImplied;
    if (verdict[j] == kJudgeAtTurn) {
      uint32_t start = graph.subjectNode(j), target = graph.objectNode(j);
      isImplied = start == target;
      ++judgement;
      stack.assign(1, start);
      visitedIn[start] = judgement;
      while (!isImplied && !stack.empty()) {
        uint32_t current = stack.back();
        stack.pop_back();
        for (uint32_t edge : graph.outgoing(current)) {
          if (edge == j || removed[edge]) continue;
          uint32_t next = graph.objectNode(edge);
          if (next == target) {
            isImplied = true;
            break;
          }
          if (visitedIn[next] != judgement) {
            visitedIn[next] = judgement;
            stack.push_back(next);
          }
        }
      }
    }
    if (!isImplied) continue;
    removed[j] = 1;
    lines.push_back(implied(relations[j]));
  }
}

// The tombstones in entity order, each with the count of what refers to it.
struct Tombstone {
  Atom atom;
  std::string id, redirect;
  size_t references = 0;
  uint8_t selfRelations = 0;  // kSelfPartOf and the others, of its own id
};
constexpr uint8_t kSelfPartOf = 1, kSelfRelatesTo = 2, kSelfOther = 4;
struct Tombstones {
  std::vector<Tombstone> list;
  // For each, the tombstone its redirect names, or none.
  std::vector<uint32_t> redirectOf;
};
constexpr uint32_t kNoTombstone = UINT32_MAX;

// Counts the references to every tombstone as they will be once the
// relation passes are done, so that it can go before them. The passes
// remove a relation only when others still name its ends: a relates-to
// whose pair a typed relation links, or a part-of whose ends a chain of
// kept ones joins. Only relations from an id to itself may all go: every
// part-of, and a relates-to that only part-of relations of the id to
// itself cover.
Tombstones countTombstoneReferences(const Store& store, WorkerPool& pool) {
  Tombstones tombstones;
  // The map's positions are shared out; each piece lists its tombstones,
  // joined in map order.
  const EntityMap& entities = store.entities;
  std::vector<std::vector<const Entity*>> pieceTombstones(
      pieceCount(entities.positions(), kEntityPiece));
  forEachPiece(pool, entities.positions(), kEntityPiece,
               [&](size_t piece, size_t first, size_t last) {
                 for (size_t p = first; p < last; ++p) {
                   const Entity* entity = entities.atPosition(p);
                   if (entity != nullptr && isTombstone(*entity))
                     pieceTombstones[piece].push_back(entity);
                 }
               });
  const std::vector<const Entity*> found = joinPieces(pieceTombstones);
  if (found.empty()) return tombstones;
  // Ids are known by their atoms: one whose bit is clear is no tombstone's,
  // and nearly every end of a relation is let go after one look into a set
  // small enough for the cache.
  std::unordered_map<uint32_t, uint32_t> byAtom;
  std::vector<uint64_t> atomBits;
  for (const Entity* entity : found) {
    const Atom id(entity->id);
    const uint32_t atom = id.index();
    byAtom.emplace(atom, static_cast<uint32_t>(tombstones.list.size()));
    if (atom / 64 >= atomBits.size()) atomBits.resize(atom / 64 + 1, 0);
    atomBits[atom / 64] |= uint64_t{1} << (atom % 64);
    tombstones.list.push_back({id, entity->id, entity->redirect.str()});
  }
  auto tombstoneOf = [&](Atom id) {
    const uint32_t atom = id.index();
    if (atom / 64 >= atomBits.size() ||
        (atomBits[atom / 64] >> (atom % 64) & 1) == 0)
      return kNoTombstone;
    return byAtom.find(atom)->second;
  };
  auto countReference = [&](Atom id) {
    const uint32_t at = tombstoneOf(id);
    if (at != kNoTombstone)
      std::atomic_ref<size_t>(tombstones.list[at].references)
          .fetch_add(1, std::memory_order_relaxed);
  };
  // Only whether a relation names a tombstone matters here, so the counts
  // may come in any order.
  const std::vector<Relation>& relations = store.relations;
  const Atom partOf = kPartOf, relatesTo = kRelatesTo;
  forEachPiece(pool, relations.size(), kCleanPiece,
               [&](size_t, size_t first, size_t last) {
                 for (size_t i = first; i < last; ++i) {
                   const Relation& r = relations[i];
                   if (r.object == r.subject) {
                     const uint32_t at = tombstoneOf(r.subject);
                     if (at == kNoTombstone) continue;
                     const uint8_t kind = r.verb == partOf      ? kSelfPartOf
                                          : r.verb == relatesTo ? kSelfRelatesTo
                                                                : kSelfOther;
                     std::atomic_ref<uint8_t>(tombstones.list[at].selfRelations)
                         .fetch_or(kind, std::memory_order_relaxed);
                     continue;
                   }
                   countReference(r.subject);
                   countReference(r.object);
                 }
               });
  for (Tombstone& tombstone : tombstones.list) {
    const uint8_t self = tombstone.selfRelations;
    if ((self & kSelfOther) != 0 ||
        ((self & kSelfRelatesTo) != 0 && (self & kSelfPartOf) == 0))
      ++tombstone.references;
  }
  // A tombstone that redirects to itself refers to itself and stays.
  tombstones.redirectOf.resize(found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    tombstones.redirectOf[i] = tombstoneOf(found[i]->redirect);
    if (tombstones.redirectOf[i] != kNoTombstone)
      ++tombstones.list[tombstones.redirectOf[i]].references;
  }
  return tombstones;
}

// Deleting a tombstone can leave the tombstone it redirected to unreferenced.
// Counting the references to each tombstone and always taking the earliest
// unreferenced one in entity order removes them in the order of repeated
// passes from the first entity, without repeating the passes.
void dropUnreferencedTombstones(Store& store, Tombstones& tombstones,
                                std::vector<std::string>& lines,
                                FileChange& change, std::vector<Atom>& gone) {
  std::priority_queue<size_t, std::vector<size_t>, std::greater<>> unreferenced;
  for (size_t i = 0; i < tombstones.list.size(); ++i)
    if (tombstones.list[i].references == 0) unreferenced.push(i);
  while (!unreferenced.empty()) {
    size_t at = unreferenced.top();
    const Tombstone& tombstone = tombstones.list[at];
    unreferenced.pop();
    const Entity* entity = store.entities.find(tombstone.id);
    // The file it was read from, never another one that its id names.
    std::string file(fileStem(*entity));
    // Another copy would take its place at the next load.
    requireSingleEntityFile(store, tombstone.id);
    std::string path = loadedEntityPath(store, *entity);
    if (platform::pathExists(path)) change.remove(path);
    store.entities.erase(tombstone.id);
    gone.push_back(tombstone.atom);
    lines.push_back("removed tombstone entities/" + file + ".md (merged into " +
                    tombstone.redirect + ", unreferenced)");
    uint32_t target = tombstones.redirectOf[at];
    if (target != kNoTombstone && --tombstones.list[target].references == 0)
      unreferenced.push(target);
  }
}

// What the passes did to the list as loaded, before the removed relations
// leave it: they are gone, and each kept one whose note grew stays in its
// place with its triple. Nothing is put in, so the save copies all but the
// lines of those.
RelationsChange cleanChange(const std::vector<Relation>& relations,
                            const std::vector<uint8_t>& removed,
                            std::vector<uint32_t> notedOnto) {
  std::sort(notedOnto.begin(), notedOnto.end());
  notedOnto.erase(std::unique(notedOnto.begin(), notedOnto.end()),
                  notedOnto.end());
  RelationsChange change;
  auto noted = notedOnto.begin();
  for (size_t i = 0; i < relations.size(); ++i) {
    const bool grew = noted != notedOnto.end() && *noted == i;
    if (grew) ++noted;
    if (removed[i]) {
      change.gone.push_back(i);
    } else if (grew) {
      change.renoted.push_back(i);
    }
  }
  return change;
}

// Whether each triple comes after the one before: then saving keeps the
// list as it is.
bool sortedWithoutTwins(const std::vector<Relation>& relations,
                        WorkerPool& pool) {
  std::vector<uint8_t> sortedPiece(pieceCount(relations.size(), kCleanPiece),
                                   1);
  forEachPiece(pool, relations.size(), kCleanPiece,
               [&](size_t piece, size_t first, size_t last) {
                 for (size_t k = first > 0 ? first : 1; k < last; ++k)
                   if (compareRelations(relations[k - 1], relations[k]) >= 0) {
                     sortedPiece[piece] = 0;
                     return;
                   }
               });
  return std::all_of(sortedPiece.begin(), sortedPiece.end(),
                     [](uint8_t sorted) { return sorted != 0; });
}

}  // namespace

std::vector<std::string> lintCleanChanges(Store& store) {
  WorkerPool& pool = sharedPool();
  return lintCleanChanges(store, pool, nullptr);
}

std::vector<std::string> lintCleanChanges(Store& store, WorkerPool& pool,
                                          CleanCarry* after) {
  // Duplicates with two notes are fine going in: a pass may remove one of
  // them, and says so. Only what is left when saving must not lose a note.
  requireNoMalformedLines(store);
  std::vector<std::string> lines;
  // A list in saved order, as every save leaves it, stays so: the passes
  // only remove relations and append notes. Knowing it spares the save its
  // sort and the report its search for duplicates.
  const bool savedOrder =
      store.relationsInSavedOrder || sortedWithoutTwins(store.relations, pool);
  // The report's index is made on a thread of its own while the relations
  // are judged, which leaves a processor idle at times, and loses only the
  // tombstones that go once they are known: the map keeps every other
  // entity in its place.
  std::future<EntityIndex> indexed;
  if (after != nullptr)
    indexed = std::async(std::launch::async, [&entities = store.entities] {
      WorkerPool alone(1);
      return EntityIndex(entities, alone);
    });
  // Both passes work inside the Store's list (a copy would double the
  // largest thing in memory) and only ever remove relations, moving a note
  // onto another just when they remove one.
  // relations.tsv and the deletions change together or not at all.
  auto owned = std::make_unique<FileChange>();
  FileChange& change = *owned;
  size_t before = store.relations.size();
  // Counted first, so that once the lines are being written only the
  // deletions themselves are left to choose, and the commit can start.
  Tombstones tombstones = countTombstoneReferences(store, pool);
  // The passes mark what they remove, and it goes in one sweep: the
  // part-of relations and their order are the same with or without the
  // relates-to relations the first pass removes.
  std::vector<uint8_t> removedRelations(store.relations.size(), 0);
  std::vector<uint32_t> notedOnto;
  dropCoveredRelatesTo(store.relations, lines, removedRelations, notedOnto,
                       pool);
  dropImpliedPartOf(store.relations, lines, removedRelations, pool);
  // Positions name the list as loaded, so only a list the save will not
  // sort can tell the save what went; a list out of order was loaded with
  // no lines to copy anyway.
  std::optional<RelationsChange> relationsChange;
  if (!lines.empty() && savedOrder && !store.savedLines.stretches.empty())
    relationsChange =
        cleanChange(store.relations, removedRelations, std::move(notedOnto));
  if (!lines.empty()) removeMarked(store.relations, removedRelations);
  std::vector<uint8_t>().swap(removedRelations);
  const bool changed = store.relations.size() != before;
  // A list still sorted spares the save its sort and the report its search
  // for duplicates.
  const bool sortedAfter =
      savedOrder || (after != nullptr && changed &&
                     sortedWithoutTwins(store.relations, pool));
  if (changed) {
    // What saveRelations does, with the lines written and synced on a
    // thread of their own: the search for tombstones and the report need
    // the processor while the write waits for the disk. The list stays as
    // it is until the change is committed.
    if (!sortedAfter) {
      requireNoDroppedNote(store.relations);
      store.relations = normalizeRelations(std::move(store.relations));
    }
    store.relationsInSavedOrder = true;
    RelationsSave save =
        planRelationsSave(store, relationsChange ? &*relationsChange : nullptr);
    change.writeInPiecesMeanwhile(
        platform::joinPath(store.dir, "relations.tsv"),
        [&relations = store.relations,
         save = std::move(save)](const platform::AppendBytes& append) {
          writeRelationsSave(relations, save, append,
                             std::min(loadingThreads(), kWriteThreads));
        });
  }
  // The save sorts the list and folds identical triples, which leaves the
  // same ids named, all the count of references to a tombstone needs.
  std::vector<Atom> goneTombstones;
  try {
    // Not a thing is erased while the index reads the map.
    if (indexed.valid()) indexed.wait();
    dropUnreferencedTombstones(store, tombstones, lines, change,
                               goneTombstones);
  } catch (...) {
    // A failed save is what a run that did everything in turn would meet
    // first.
    change.finishWrites();
    throw;
  }
  if (after == nullptr) {
    change.commit();
    return lines;
  }
  after->change = std::move(owned);
  EntityIndex whole = indexed.get();
  std::vector<uint32_t> gone;
  gone.reserve(goneTombstones.size());
  for (Atom id : goneTombstones) gone.push_back(whole.find(id));
  std::sort(gone.begin(), gone.end());
  after->index = std::make_unique<EntityIndex>(std::move(whole), gone);
  // A list that was saved is in saved order whichever way it went.
  after->savedOrder = sortedAfter || changed;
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
