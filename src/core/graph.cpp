#include "core/graph.h"

#include <algorithm>

namespace vetkar {

void NodeNumbers::widen(Atom id) {
  byAtom_.resize(std::max<size_t>(Atom::count(), size_t{id.index()} + 1),
                 kNone);
}

RelationGraph::RelationGraph(const std::vector<Relation>& relations,
                             const std::function<bool(const Relation&)>& keep) {
  subjectOf_.assign(relations.size(), kNoNode);
  objectOf_.assign(relations.size(), kNoNode);
  for (size_t i = 0; i < relations.size(); ++i) {
    const Relation& relation = relations[i];
    if (keep && !keep(relation)) continue;
    subjectOf_[i] = nodes_.add(relation.subject);
    objectOf_[i] = nodes_.add(relation.object);
  }

  // Counting sort by node keeps each node's relations in stored order.
  size_t count = nodes_.size();
  outStart_.assign(count + 1, 0);
  inStart_.assign(count + 1, 0);
  for (size_t i = 0; i < relations.size(); ++i) {
    if (subjectOf_[i] == kNoNode) continue;
    ++outStart_[subjectOf_[i] + 1];
    ++inStart_[objectOf_[i] + 1];
  }
  for (size_t n = 0; n < count; ++n) {
    outStart_[n + 1] += outStart_[n];
    inStart_[n + 1] += inStart_[n];
  }
  outRelations_.resize(outStart_[count]);
  inRelations_.resize(inStart_[count]);
  std::vector<uint32_t> outNext(outStart_.begin(), outStart_.end() - 1);
  std::vector<uint32_t> inNext(inStart_.begin(), inStart_.end() - 1);
  for (size_t i = 0; i < relations.size(); ++i) {
    if (subjectOf_[i] == kNoNode) continue;
    outRelations_[outNext[subjectOf_[i]]++] = static_cast<uint32_t>(i);
    inRelations_[inNext[objectOf_[i]]++] = static_cast<uint32_t>(i);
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
  std::vector<uint32_t> subjects(relations.size()), objects(relations.size());
  for (size_t i = 0; i < relations.size(); ++i) {
    subjects[i] = nodes_.add(relations[i].subject);
    objects[i] = nodes_.add(relations[i].object);
  }
  // Counting sort by node, relations in stored order, so each node's
  // neighbours come in the order of the relations that lead to them.
  const size_t count = nodes_.size();
  start_.assign(count + 1, 0);
  for (size_t i = 0; i < relations.size(); ++i) {
    if (subjects[i] == objects[i]) continue;
    ++start_[subjects[i] + 1];
    ++start_[objects[i] + 1];
  }
  for (size_t n = 0; n < count; ++n) start_[n + 1] += start_[n];
  neighbours_.resize(start_[count]);
  std::vector<uint32_t> next(start_.begin(), start_.end() - 1);
  for (size_t i = 0; i < relations.size(); ++i) {
    const uint32_t subject = subjects[i], object = objects[i];
    if (subject == object) continue;
    const uint32_t relation = static_cast<uint32_t>(i);
    neighbours_[next[subject]++] = {object, relation, 1};
    neighbours_[next[object]++] = {subject, relation, 0};
  }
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
