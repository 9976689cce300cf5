#include "core/graph.h"

#include <algorithm>

namespace vetkar {

void NodeNumbers::widen(Atom id) {
  byAtom_.resize(std::max<size_t>(Atom::count(), size_t{id.index()} + 1),
                 kNone);
}

RelationGraph::RelationGraph(const std::vector<Relation>& relations,
                             const std::function<bool(const Relation&)>& keep) {
  const size_t total = relations.size();
  if (keep) {
    heldBits_.assign((total + 63) / 64, 0);
    heldBefore_.assign(heldBits_.size(), 0);
  }
  if (!keep) {
    subjectOf_.reserve(total);
    objectOf_.reserve(total);
  }
  uint32_t held = 0;
  for (size_t i = 0; i < total; ++i) {
    const Relation& relation = relations[i];
    if (keep) {
      if (i % 64 == 0) heldBefore_[i / 64] = held;
      if (!keep(relation)) continue;
      heldBits_[i / 64] |= uint64_t{1} << (i % 64);
    }
    ++held;
    subjectOf_.push_back(nodes_.add(relation.subject));
    objectOf_.push_back(nodes_.add(relation.object));
  }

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
  for (size_t i = 0; i < total; ++i) {
    if (!heldBits_.empty() && (heldBits_[i / 64] >> (i % 64) & 1) == 0)
      continue;
    outRelations_[outNext[subjectOf_[k]]++] = static_cast<uint32_t>(i);
    inRelations_[inNext[objectOf_[k]]++] = static_cast<uint32_t>(i);
    ++k;
  }
}

RelationGraph::Span RelationGraph::outgoing(uint32_t node) const {
  return {outRelations_.data() + outStart_[node],
          outRelations_.data() + outStart_[node + 1]};
}

RelationGraph::Span RelationGraph::incoming(uint32_t node) const {
  return {inRelations_.data() + inStart_[node],
          inRelations_.data() + inStart_[node + 1]};
}

RelationNeighbours::RelationNeighbours(const std::vector<Relation>& relations) {
  // Counting sort by node, relations in stored order, so each node's
  // neighbours come in the order of the relations that lead to them. The
  // ends are numbered again in the second pass rather than kept: an array
  // read each, where keeping them would hold eight bytes a relation.
  start_.assign(1, 0);
  auto number = [&](Atom id) {
    uint32_t node = nodes_.add(id);
    if (node + size_t{1} >= start_.size()) start_.push_back(0);
    return node;
  };
  for (const Relation& relation : relations) {
    const uint32_t subject = number(relation.subject);
    const uint32_t object = number(relation.object);
    if (subject == object) continue;
    ++start_[subject + 1];
    ++start_[object + 1];
  }
  const size_t count = nodes_.size();
  for (size_t n = 0; n < count; ++n) start_[n + 1] += start_[n];
  neighbours_.resize(start_[count]);
  // Each node's next free place: its start, moved along as it is filled,
  // and then moved back by one place to be its start again.
  for (const Relation& relation : relations) {
    const uint32_t subject = nodes_.find(relation.subject);
    const uint32_t object = nodes_.find(relation.object);
    if (subject == object) continue;
    neighbours_[start_[subject]++] = object;
    neighbours_[start_[object]++] = subject;
  }
  for (size_t n = count; n > 0; --n) start_[n] = start_[n - 1];
  start_[0] = 0;
}

std::vector<Crossing> firstCrossings(const std::vector<Relation>& relations,
                                     const NodeNumbers& nodes,
                                     const std::vector<uint32_t>& chain) {
  std::vector<Crossing> crossings(chain.empty() ? 0 : chain.size() - 1);
  if (crossings.empty()) return crossings;
  // Each chain node's place in the chain, so one pass over the relations
  // finds every hop's.
  constexpr uint32_t kOff = UINT32_MAX;
  std::vector<uint32_t> place(nodes.size(), kOff);
  for (size_t k = 0; k < chain.size(); ++k)
    place[chain[k]] = static_cast<uint32_t>(k);
  size_t left = crossings.size();
  for (size_t i = 0; i < relations.size() && left > 0; ++i) {
    const uint32_t subject = nodes.find(relations[i].subject);
    const uint32_t object = nodes.find(relations[i].object);
    if (subject == NodeNumbers::kNone || object == NodeNumbers::kNone) continue;
    const uint32_t a = place[subject], b = place[object];
    if (a == kOff || b == kOff) continue;
    const bool forward = b == a + 1;
    if (!forward && a != b + 1) continue;
    Crossing& crossing = crossings[forward ? a : b];
    if (crossing.relation != UINT32_MAX) continue;
    crossing = {static_cast<uint32_t>(i), forward};
    --left;
  }
  return crossings;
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
