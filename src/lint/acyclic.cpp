#include "lint/acyclic.h"

namespace vetkar {

bool isAcyclic(size_t nodeCount, const std::vector<Edge>& edges) {
  // Kahn's order: a node whose incoming edges are all taken is taken with
  // its outgoing ones. Exactly the edges on or behind a cycle are never
  // taken.
  std::vector<uint32_t> incoming(nodeCount, 0), start(nodeCount + 1, 0);
  for (const Edge& edge : edges) {
    ++incoming[edge.to];
    ++start[edge.from + 1];
  }
  for (size_t n = 0; n < nodeCount; ++n) start[n + 1] += start[n];
  std::vector<uint32_t> targets(edges.size());
  {
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (const Edge& edge : edges) targets[next[edge.from]++] = edge.to;
  }
  std::vector<uint32_t> ready;
  for (const Edge& edge : edges)
    if (incoming[edge.from] == 0) {
      ready.push_back(edge.from);
      // Marks it as queued: a node is met once for every edge it starts.
      incoming[edge.from] = UINT32_MAX;
    }
  size_t taken = 0;
  while (!ready.empty()) {
    uint32_t node = ready.back();
    ready.pop_back();
    for (uint32_t k = start[node]; k < start[node + 1]; ++k) {
      ++taken;
      if (--incoming[targets[k]] == 0) ready.push_back(targets[k]);
    }
  }
  return taken == edges.size();
}

}  // namespace vetkar
