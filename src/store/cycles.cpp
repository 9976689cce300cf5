#include "store/cycles.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>

#include "core/chunks.h"
#include "core/graph.h"
#include "core/names.h"
#include "core/relation_text.h"

namespace vetkar {

namespace {

// Relations one task of the search for acyclic verbs takes at a time.
constexpr size_t kCyclesPiece = 65536;

// Whether the relations at `positions`, all of one verb, close no cycle.
// Kahn's algorithm takes away the nodes that nothing enters until only the
// nodes on or behind a cycle are left. A relation of a node to itself is a
// cycle too.
bool closeNoCycle(const std::vector<Relation>& relations,
                  const std::vector<uint32_t>& positions) {
  // Nodes are numbered by an array on the atoms' numbers rather than a
  // table of their bytes: a lookup is one memory access, and the answer
  // does not depend on the numbering. calloc hands a large array out as
  // pages that are zero already, so only the pages the ids fall on are
  // touched.
  size_t atoms = Atom::count();
  std::unique_ptr<uint32_t, decltype(&std::free)> numbers(
      static_cast<uint32_t*>(std::calloc(atoms, sizeof(uint32_t))), &std::free);
  if (!numbers) throw std::bad_alloc();
  uint32_t count = 0;
  auto node = [&](Atom id) {
    uint32_t& number = numbers.get()[id.index()];
    if (number == 0) number = ++count;
    return number - 1;
  };
  std::vector<uint32_t> subjects(positions.size()), objects(positions.size());
  for (size_t k = 0; k < positions.size(); ++k) {
    const Relation& r = relations[positions[k]];
    subjects[k] = node(r.subject);
    objects[k] = node(r.object);
    if (subjects[k] == objects[k]) return false;
  }
  std::vector<uint32_t> start(count + 1, 0), entering(count, 0);
  for (size_t k = 0; k < positions.size(); ++k) {
    ++start[subjects[k] + 1];
    ++entering[objects[k]];
  }
  for (size_t n = 0; n < count; ++n) start[n + 1] += start[n];
  std::vector<uint32_t> targets(positions.size()), filled(start);
  for (size_t k = 0; k < positions.size(); ++k)
    targets[filled[subjects[k]]++] = objects[k];
  std::vector<uint32_t> free;
  for (uint32_t n = 0; n < count; ++n)
    if (entering[n] == 0) free.push_back(n);
  size_t taken = 0;
  while (!free.empty()) {
    uint32_t n = free.back();
    free.pop_back();
    ++taken;
    for (uint32_t e = start[n]; e < start[n + 1]; ++e)
      if (--entering[targets[e]] == 0) free.push_back(targets[e]);
  }
  return taken == count;
}

}  // namespace

std::vector<std::string> findCycles(const std::vector<Relation>& relations) {
  // One pass finds the few relations of the acyclic verbs among all the
  // others. Most memories hold no cycle: telling that needs only those
  // relations, and only a verb that has one is searched for its messages.
  // The pieces of the list are looked through on the pool's threads and
  // joined in list order.
  using OfVerb = std::array<std::vector<uint32_t>, kAcyclicVerbs.size()>;
  std::array<Atom, kAcyclicVerbs.size()> verbs;
  for (size_t v = 0; v < kAcyclicVerbs.size(); ++v) verbs[v] = kAcyclicVerbs[v];
  std::vector<OfVerb> pieces(pieceCount(relations.size(), kCyclesPiece));
  forEachPiece(sharedPool(), relations.size(), kCyclesPiece,
               [&](size_t piece, size_t first, size_t last) {
                 for (size_t i = first; i < last; ++i) {
                   Atom verb = relations[i].verb;
                   for (size_t v = 0; v < verbs.size(); ++v)
                     if (verb == verbs[v])
                       pieces[piece][v].push_back(static_cast<uint32_t>(i));
                 }
               });
  OfVerb ofVerb;
  for (const OfVerb& piece : pieces)
    for (size_t v = 0; v < verbs.size(); ++v)
      ofVerb[v].insert(ofVerb[v].end(), piece[v].begin(), piece[v].end());
  std::vector<std::string> messages;
  for (size_t v = 0; v < kAcyclicVerbs.size(); ++v) {
    if (closeNoCycle(relations, ofVerb[v])) continue;
    std::string_view verb = kAcyclicVerbs[v];
    RelationGraph graph(relations,
                        [verb](const Relation& r) { return r.verb == verb; });
    // A relation closes a cycle exactly when its object reaches its subject,
    // that is when both ends share a strongly connected component.
    std::vector<uint32_t> component = stronglyConnectedComponents(graph);
    for (uint32_t i : ofVerb[v]) {
      const Relation& r = relations[i];
      if (r.subject == r.object ||
          component[graph.subjectNode(i)] == component[graph.objectNode(i)])
        messages.push_back(std::string(verb) +
                           " cycle through: " + relationText(r));
    }
  }
  return messages;
}

}  // namespace vetkar
