#include "core/graph.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <utility>

#include "core/chunks.h"

namespace vetkar {

void NodeNumbers::widen(Atom id) {
  byAtom_.resize(std::max<size_t>(Atom::count(), size_t{id.index()} + 1),
                 kNone);
}

RelationGraph::RelationGraph(const std::vector<Relation>& relations,
                             const std::function<bool(const Relation&)>& keep) {
  const size_t total = relations.size();
  // The held relations' positions, in stored order, visited once each.
  auto forEachHeld = [&](auto visit) {
    if (heldBits_.empty()) {
      for (size_t i = 0; i < total; ++i) visit(static_cast<uint32_t>(i));
      return;
    }
    for (size_t word = 0; word < heldBits_.size(); ++word)
      for (uint64_t bits = heldBits_[word]; bits != 0; bits &= bits - 1)
        visit(static_cast<uint32_t>(word * 64 + std::countr_zero(bits)));
  };
  uint32_t held = 0;
  if (keep) {
    // Asking every relation is most of the work when few are held, and
    // each piece of whole words of bits is asked on its own thread.
    constexpr size_t kWordsAPiece = 256;
    heldBits_.assign((total + 63) / 64, 0);
    heldBefore_.assign(heldBits_.size(), 0);
    forEachPiece(sharedPool(), heldBits_.size(), kWordsAPiece,
                 [&](size_t, size_t first, size_t last) {
                   for (size_t word = first; word < last; ++word) {
                     uint64_t bits = 0;
                     const size_t end = std::min(total, word * 64 + 64);
                     for (size_t i = word * 64; i < end; ++i)
                       if (keep(relations[i])) bits |= uint64_t{1} << (i % 64);
                     heldBits_[word] = bits;
                   }
                 });
    for (size_t word = 0; word < heldBits_.size(); ++word) {
      heldBefore_[word] = held;
      held += static_cast<uint32_t>(std::popcount(heldBits_[word]));
    }
  } else {
    held = static_cast<uint32_t>(total);
  }
  subjectOf_.reserve(held);
  objectOf_.reserve(held);
  forEachHeld([&](uint32_t i) {
    subjectOf_.push_back(nodes_.add(relations[i].subject));
    objectOf_.push_back(nodes_.add(relations[i].object));
  });

  // Counting sort by node keeps each node's relations in stored order.
  size_t count = nodes_.size();
  outStart_.assign(count + 1, 0);
  inStart_.assign(count + 1, 0);
  for (uint32_t k = 0; k < held; ++k) {
    ++outStart_[subjectOf_[k] + 1];
    ++inStart_[objectOf_[k] + 1];
  }
  for (size_t n = 0; n < count; ++n) {
    outStart_[n + 1] += outStart_[n];
    inStart_[n + 1] += inStart_[n];
  }
  outRelations_.resize(outStart_[count]);
  inRelations_.resize(inStart_[count]);
  std::vector<uint32_t> outNext(outStart_.begin(), outStart_.end() - 1);
  std::vector<uint32_t> inNext(inStart_.begin(), inStart_.end() - 1);
  uint32_t k = 0;
  forEachHeld([&](uint32_t i) {
    outRelations_[outNext[subjectOf_[k]]++] = i;
    inRelations_[inNext[objectOf_[k]]++] = i;
    ++k;
  });
}

RelationGraph::Span RelationGraph::outgoing(uint32_t node) const {
  return {outRelations_.data() + outStart_[node],
          outRelations_.data() + outStart_[node + 1]};
}

RelationGraph::Span RelationGraph::incoming(uint32_t node) const {
  return {inRelations_.data() + inStart_[node],
          inRelations_.data() + inStart_[node + 1]};
}

namespace {

// Counts at [1, n] become the starts of their lists: start[k] the sum of
// the counts before k. Shared out in runs, each summed alone first.
void sumCounts(std::vector<uint32_t>& start) {
  constexpr size_t kRun = size_t{1} << 20;
  const size_t runs = pieceCount(start.size(), kRun);
  std::vector<uint32_t> before(runs + 1, 0);
  forEachPiece(sharedPool(), start.size(), kRun,
               [&](size_t run, size_t first, size_t last) {
                 uint32_t sum = 0;
                 for (size_t k = first; k < last; ++k) sum += start[k];
                 before[run + 1] = sum;
               });
  for (size_t run = 0; run < runs; ++run) before[run + 1] += before[run];
  forEachPiece(sharedPool(), start.size(), kRun,
               [&](size_t run, size_t first, size_t last) {
                 uint32_t sum = before[run];
                 for (size_t k = first; k < last; ++k) sum = start[k] += sum;
               });
}

uint32_t bump(uint32_t& counter) {
  return std::atomic_ref<uint32_t>(counter).fetch_add(
      1, std::memory_order_relaxed);
}

}  // namespace

RelationNeighbours::RelationNeighbours(const std::vector<Relation>& relations,
                                       size_t runSize) {
  // Counting sort by node. Runs of relations count and place at once, so
  // the places within a node's list come in no set order: each list holds
  // relation positions first, is sorted, and then each position becomes the
  // relation's other end, giving the neighbours in the order of the
  // relations that lead to them.
  const size_t total = relations.size();
  // Nodes up to the highest atom number the relations name, so a short list
  // costs little however many atoms the process holds.
  std::vector<uint32_t> highest(pieceCount(total, runSize), 0);
  forEachPiece(sharedPool(), total, runSize,
               [&](size_t run, size_t first, size_t last) {
                 uint32_t most = 0;
                 for (size_t i = first; i < last; ++i)
                   most = std::max({most, relations[i].subject.index(),
                                    relations[i].object.index()});
                 highest[run] = most;
               });
  uint32_t most = 0;
  for (uint32_t one : highest) most = std::max(most, one);
  start_.assign(size_t{most} + 2, 0);
  forEachPiece(sharedPool(), total, runSize,
               [&](size_t, size_t first, size_t last) {
                 for (size_t i = first; i < last; ++i) {
                   const uint32_t subject = relations[i].subject.index();
                   const uint32_t object = relations[i].object.index();
                   if (subject == object) continue;
                   bump(start_[subject + 1]);
                   bump(start_[object + 1]);
                 }
               });
  sumCounts(start_);
  const size_t count = nodeCount();
  neighbours_.resize(start_[count]);
  // Each node's next free place: its start, moved along as it is filled,
  // and then moved back by one place to be its start again. A list of one
  // run is filled in order, so its places are the neighbours themselves.
  const bool oneRun = total <= runSize;
  forEachPiece(
      sharedPool(), total, runSize, [&](size_t, size_t first, size_t last) {
        for (size_t i = first; i < last; ++i) {
          const uint32_t subject = relations[i].subject.index();
          const uint32_t object = relations[i].object.index();
          if (subject == object) continue;
          const uint32_t position = static_cast<uint32_t>(i);
          neighbours_[bump(start_[subject])] = oneRun ? object : position;
          neighbours_[bump(start_[object])] = oneRun ? subject : position;
        }
      });
  std::memmove(start_.data() + 1, start_.data(), count * sizeof(uint32_t));
  start_[0] = 0;
  if (oneRun) return;
  constexpr size_t kNodesPerRun = 16384;
  forEachPiece(sharedPool(), count, kNodesPerRun,
               [&](size_t, size_t first, size_t last) {
                 for (size_t node = first; node < last; ++node) {
                   uint32_t* begin = neighbours_.data() + start_[node];
                   uint32_t* end = neighbours_.data() + start_[node + 1];
                   std::sort(begin, end);
                   for (uint32_t* at = begin; at != end; ++at) {
                     const Relation& relation = relations[*at];
                     const uint32_t subject = relation.subject.index();
                     *at = subject == node ? relation.object.index() : subject;
                   }
                 }
               });
}

std::vector<Crossing> firstCrossings(const std::vector<Relation>& relations,
                                     const std::vector<uint32_t>& chain,
                                     size_t runSize) {
  std::vector<Crossing> crossings(chain.empty() ? 0 : chain.size() - 1);
  if (crossings.empty()) return crossings;
  // Each chain node's place in the chain plus one (0 for a node off it), so
  // one pass over the relations finds every hop's. Each run finds the first
  // of each hop among its own relations; the earliest run that has one
  // holds the first of all.
  size_t highest = 0;
  for (uint32_t node : chain) highest = std::max<size_t>(highest, node);
  std::vector<uint32_t> place(highest + 1, 0);
  for (size_t k = 0; k < chain.size(); ++k)
    place[chain[k]] = static_cast<uint32_t>(k + 1);
  auto placeOf = [&](Atom id) {
    return id.index() < place.size() ? place[id.index()] : 0;
  };
  std::vector<std::vector<Crossing>> found(
      pieceCount(relations.size(), runSize));
  forEachPiece(sharedPool(), relations.size(), runSize,
               [&](size_t run, size_t first, size_t last) {
                 std::vector<Crossing> mine(crossings.size());
                 size_t left = mine.size();
                 for (size_t i = first; i < last && left > 0; ++i) {
                   const uint32_t a = placeOf(relations[i].subject);
                   const uint32_t b = placeOf(relations[i].object);
                   if (a == 0 || b == 0) continue;
                   const bool forward = b == a + 1;
                   if (!forward && a != b + 1) continue;
                   Crossing& crossing = mine[(forward ? a : b) - 1];
                   if (crossing.relation != UINT32_MAX) continue;
                   crossing = {static_cast<uint32_t>(i), forward};
                   --left;
                 }
                 found[run] = std::move(mine);
               });
  for (size_t k = 0; k < crossings.size(); ++k) {
    for (const std::vector<Crossing>& mine : found) {
      if (mine[k].relation == UINT32_MAX) continue;
      crossings[k] = mine[k];
      break;
    }
  }
  return crossings;
}

namespace {

// The breadth-first walk over a graph of every relation, one node at a time.
std::vector<uint32_t> chainByNeighbours(const std::vector<Relation>& relations,
                                        uint32_t start, uint32_t target,
                                        int64_t maxdepth) {
  RelationNeighbours graph(relations);
  if (start >= graph.nodeCount() || target >= graph.nodeCount()) return {};
  std::vector<uint8_t> visited(graph.nodeCount(), 0);
  visited[Atom().index()] = 1;
  // The nodes in the order they were reached, and for each the place in
  // this list of the node it was first reached from.
  std::vector<uint32_t> queue{start};
  std::vector<uint32_t> reachedFrom{0};
  visited[start] = 1;
  uint32_t targetFrom = 0;
  bool found = false;
  // One depth at a time: the nodes of depth d are queue[levelBegin, levelEnd).
  size_t levelBegin = 0;
  for (int64_t depth = 0; depth < maxdepth && !found; ++depth) {
    const size_t levelEnd = queue.size();
    if (levelBegin == levelEnd) break;
    for (size_t head = levelBegin; head < levelEnd && !found; ++head) {
      for (const uint32_t next : graph.of(queue[head])) {
        if (visited[next]) continue;
        visited[next] = 1;
        if (next == target) {
          targetFrom = static_cast<uint32_t>(head);
          found = true;
          break;
        }
        queue.push_back(next);
        reachedFrom.push_back(static_cast<uint32_t>(head));
      }
    }
    levelBegin = levelEnd;
  }
  if (!found) return {};
  std::vector<uint32_t> chain{target};
  for (uint32_t at = targetFrom; at != 0; at = reachedFrom[at])
    chain.push_back(queue[at]);
  chain.push_back(start);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

bool hasBit(const std::vector<uint64_t>& bits, uint32_t n) {
  return (bits[n / 64] >> (n % 64) & 1) != 0;
}

void setBit(std::vector<uint64_t>& bits, uint32_t n) {
  bits[n / 64] |= uint64_t{1} << (n % 64);
}

}  // namespace

std::vector<uint32_t> shortestChain(const std::vector<Relation>& relations,
                                    uint32_t start, uint32_t target,
                                    int64_t maxdepth, size_t scannedLevels,
                                    size_t runSize) {
  // A node of depth d + 1 is reached first from the node of depth d that
  // comes first in the walk's order and has it for a neighbour, through the
  // first relation between the two; and the nodes of depth d + 1 come in
  // the order of those (place of the node reached from, relation). So one
  // scan of the relations finds every unreached node beside depth d and
  // the least such pair for it, whatever order the runs of the scan take,
  // without a graph to walk: a few scans cost less than building one.
  const size_t count = Atom::count();
  const size_t words = (count + 63) / 64;
  std::vector<uint64_t> reached(words, 0), frontier(words, 0);
  // For a reached node, its place in the walk's order; for an unreached
  // one beside the frontier, one more than the least (place, relation) seen
  // so far, 0 while none is.
  std::vector<uint64_t> least(count, 0);
  std::vector<uint32_t> order{start};
  std::vector<uint32_t> reachedFrom{0};  // place in `order`, per place
  setBit(reached, Atom().index());
  setBit(reached, start);
  setBit(frontier, start);
  least[start] = 0;
  size_t levelBegin = 0;
  const size_t runs = pieceCount(relations.size(), runSize);
  // The nodes each run of a scan reached first, each in one run only.
  std::vector<std::vector<uint32_t>> touched(runs);
  std::vector<size_t> touchedBefore(runs + 1);
  std::vector<std::pair<uint64_t, uint32_t>> level, sorted;  // (pair, node)
  std::vector<uint32_t> children;
  for (int64_t depth = 0; depth < maxdepth; ++depth) {
    if (levelBegin == order.size()) return {};
    if (static_cast<size_t>(depth) >= scannedLevels)
      return chainByNeighbours(relations, start, target, maxdepth);
    forEachPiece(sharedPool(), relations.size(), runSize,
                 [&](size_t run, size_t first, size_t last) {
                   std::vector<uint32_t>& mine = touched[run];
                   auto offer = [&](uint32_t from, uint32_t to,
                                    size_t relation) {
                     if (hasBit(reached, to)) return;
                     const uint64_t pair = (least[from] << 32 | relation) + 1;
                     std::atomic_ref<uint64_t> best(least[to]);
                     uint64_t seen = best.load(std::memory_order_relaxed);
                     while (seen == 0 || pair < seen) {
                       if (!best.compare_exchange_weak(
                               seen, pair, std::memory_order_relaxed))
                         continue;
                       // The run that set the first pair tells of the node.
                       if (seen == 0) mine.push_back(to);
                       return;
                     }
                   };
                   for (size_t i = first; i < last; ++i) {
                     const uint32_t subject = relations[i].subject.index();
                     const uint32_t object = relations[i].object.index();
                     if (subject == object) continue;
                     if (hasBit(frontier, subject)) offer(subject, object, i);
                     if (hasBit(frontier, object)) offer(object, subject, i);
                   }
                 });
    for (size_t run = 0; run < runs; ++run)
      touchedBefore[run + 1] = touchedBefore[run] + touched[run].size();
    level.resize(touchedBefore[runs]);
    // The pairs are final once the scan is over.
    forEachPiece(sharedPool(), runs, 1, [&](size_t run, size_t, size_t) {
      std::pair<uint64_t, uint32_t>* out = level.data() + touchedBefore[run];
      for (uint32_t node : touched[run]) *out++ = {least[node] - 1, node};
      touched[run].clear();
    });
    // In the walk's order: by the place of the node reached from, a place
    // of this depth, then by relation, which the few reached from one node
    // are sorted by.
    const size_t levelEnd = order.size();
    children.assign(levelEnd - levelBegin + 1, 0);
    for (const auto& [pair, node] : level)
      ++children[(pair >> 32) - levelBegin + 1];
    for (size_t k = 1; k < children.size(); ++k) children[k] += children[k - 1];
    sorted.resize(level.size());
    for (const auto& one : level)
      sorted[children[(one.first >> 32) - levelBegin]++] = one;
    for (size_t k = 0, first = 0; k + 1 < children.size(); ++k) {
      std::sort(sorted.begin() + first, sorted.begin() + children[k]);
      first = children[k];
    }
    for (size_t k = levelBegin; k < levelEnd; ++k) frontier[order[k] / 64] = 0;
    levelBegin = levelEnd;
    order.resize(levelEnd + sorted.size());
    reachedFrom.resize(order.size());
    constexpr size_t kNodesPerRun = 8192;
    forEachPiece(sharedPool(), sorted.size(), kNodesPerRun,
                 [&](size_t, size_t first, size_t last) {
                   for (size_t k = first; k < last; ++k) {
                     const auto [pair, node] = sorted[k];
                     const uint64_t bit = uint64_t{1} << (node % 64);
                     std::atomic_ref<uint64_t>(reached[node / 64])
                         .fetch_or(bit, std::memory_order_relaxed);
                     std::atomic_ref<uint64_t>(frontier[node / 64])
                         .fetch_or(bit, std::memory_order_relaxed);
                     least[node] = levelEnd + k;
                     order[levelEnd + k] = node;
                     reachedFrom[levelEnd + k] =
                         static_cast<uint32_t>(pair >> 32);
                   }
                 });
    if (!hasBit(reached, target)) continue;
    std::vector<uint32_t> chain;
    size_t at = order.size();
    while (order[--at] != target) {
    }
    for (; at != 0; at = reachedFrom[at]) chain.push_back(order[at]);
    chain.push_back(start);
    std::reverse(chain.begin(), chain.end());
    return chain;
  }
  return {};
}

bool graphReaches(const RelationGraph& graph, uint32_t start, uint32_t target) {
  if (start == RelationGraph::kNoNode || target == RelationGraph::kNoNode)
    return false;
  if (start == target) return true;
  std::vector<bool> visited(graph.nodeCount(), false);
  std::vector<uint32_t> stack{start};
  visited[start] = true;
  while (!stack.empty()) {
    uint32_t current = stack.back();
    stack.pop_back();
    for (uint32_t relation : graph.outgoing(current)) {
      uint32_t next = graph.objectNode(relation);
      if (next == target) return true;
      if (!visited[next]) {
        visited[next] = true;
        stack.push_back(next);
      }
    }
  }
  return false;
}

std::vector<uint32_t> stronglyConnectedComponents(const RelationGraph& graph) {
  // Tarjan's algorithm with an explicit call stack, so that a long part-of
  // chain cannot overflow the machine stack.
  constexpr uint32_t kUnvisited = UINT32_MAX;
  size_t count = graph.nodeCount();
  std::vector<uint32_t> order(count, kUnvisited), lowLink(count, 0);
  std::vector<uint32_t> component(count, kUnvisited);
  std::vector<bool> onStack(count, false);
  std::vector<uint32_t> pending;
  struct Frame {
    uint32_t node;
    uint32_t nextEdge;
  };
  std::vector<Frame> calls;
  uint32_t counter = 0;
  uint32_t components = 0;

  for (uint32_t root = 0; root < count; ++root) {
    if (order[root] != kUnvisited) continue;
    calls.push_back({root, 0});
    order[root] = lowLink[root] = counter++;
    pending.push_back(root);
    onStack[root] = true;
    while (!calls.empty()) {
      Frame& frame = calls.back();
      RelationGraph::Span edges = graph.outgoing(frame.node);
      if (frame.nextEdge < edges.size()) {
        uint32_t next = graph.objectNode(edges.first[frame.nextEdge++]);
        if (order[next] == kUnvisited) {
          order[next] = lowLink[next] = counter++;
          pending.push_back(next);
          onStack[next] = true;
          calls.push_back({next, 0});
        } else if (onStack[next]) {
          lowLink[frame.node] = std::min(lowLink[frame.node], order[next]);
        }
        continue;
      }
      uint32_t node = frame.node;
      calls.pop_back();
      if (!calls.empty())
        lowLink[calls.back().node] =
            std::min(lowLink[calls.back().node], lowLink[node]);
      if (lowLink[node] == order[node]) {
        while (true) {
          uint32_t member = pending.back();
          pending.pop_back();
          onStack[member] = false;
          component[member] = components;
          if (member == node) break;
        }
        ++components;
      }
    }
  }
  return component;
}

bool reaches(const std::vector<Relation>& relations, std::string_view verb,
             std::string_view start, std::string_view target) {
  if (start == target) return true;
  RelationGraph graph(relations,
                      [verb](const Relation& r) { return r.verb == verb; });
  return graphReaches(graph, graph.node(start), graph.node(target));
}

}  // namespace vetkar
