#pragma once

// Whether a directed graph given as a list of edges has no cycle, in time
// linear in its size. lint asks this of part-of and of supersedes, which
// almost never have one, so that only a graph with a cycle pays for the
// search that names every relation on it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vetkar {

struct Edge {
  uint32_t from, to;  // node numbers below the graph's node count
};

// False when some edge lies on a cycle, an edge from a node to itself
// included.
bool isAcyclic(size_t nodeCount, const std::vector<Edge>& edges);

}  // namespace vetkar
