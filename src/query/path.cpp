#include "query/path.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "core/graph.h"
#include "core/text.h"
#include "store/store.h"
#include "store/verbs.h"

namespace vetkar {

namespace {

// How the search first reached a node.
struct PathStep {
  uint32_t from = NodeNumbers::kNone;
  uint32_t relation = 0;  // position in the store's relations
  bool forward = false;   // crossed from the relation's subject to its object
};

std::string hopLine(std::string_view from, const Relation& relation,
                    bool forward, const VerbDecl& verb, std::string_view to) {
  std::string line(from);
  if (verb.symmetric)
    line += " -" + relation.verb + "- ";
  else if (forward)
    line += " -" + relation.verb + "-> ";
  else
    line += " <-" + relation.verb + "- ";
  line += to;
  return line;
}

}  // namespace

PathResult findPath(const Store& store, const std::string& a,
                    const std::string& b, int64_t maxdepth) {
  PathResult result{
      resolveId(store, a), resolveId(store, b), maxdepth, false, {}};
  const std::string& start = result.start;
  const std::string& target = result.target;
  if (start == target) {
    result.found = true;
    return result;
  }

  RelationNeighbours graph(store.relations);
  const NodeNumbers& nodes = graph.nodes();
  const uint32_t startNode = nodes.find(start);
  const uint32_t targetNode = nodes.find(target);
  if (startNode == NodeNumbers::kNone || targetNode == NodeNumbers::kNone ||
      maxdepth <= 0)
    return result;

  std::vector<uint8_t> visited(nodes.size(), 0);
  std::vector<PathStep> steps(nodes.size());
  // An empty id is no entity, so no chain passes through it.
  const uint32_t emptyNode = nodes.find("");
  if (emptyNode != NodeNumbers::kNone) visited[emptyNode] = 1;
  std::vector<uint32_t> queue{startNode};
  visited[startNode] = 1;
  bool found = false;
  // One depth at a time: the nodes of depth d are queue[levelBegin, levelEnd).
  size_t levelBegin = 0;
  for (int64_t depth = 0; depth < maxdepth && !found; ++depth) {
    const size_t levelEnd = queue.size();
    if (levelBegin == levelEnd) break;
    for (size_t head = levelBegin; head < levelEnd && !found; ++head) {
      const uint32_t node = queue[head];
      // A node's neighbours come in stored relation order, whichever end the
      // node is at; that order decides which of several shortest chains is
      // reported.
      for (const RelationNeighbours::Neighbour& next : graph.of(node)) {
        if (visited[next.node]) continue;
        visited[next.node] = 1;
        steps[next.node] = {node, next.relation, next.forward == 1};
        if (next.node == targetNode) {
          found = true;
          break;
        }
        queue.push_back(next.node);
      }
    }
    levelBegin = levelEnd;
  }
  if (!found) return result;

  // Back from the target; the verbs are looked up only now, so an undeclared
  // verb off the chain does not matter.
  for (uint32_t node = targetNode; node != startNode;) {
    const PathStep& step = steps[node];
    const Relation& relation = store.relations[step.relation];
    const VerbDecl& verb = *lookupVerb(store.verbs, relation.verb).verb;
    std::string from(nodes.name(step.from)), to(nodes.name(node));
    std::string line = hopLine(from, relation, step.forward, verb, to);
    result.hops.push_back(
        {std::move(from), std::move(to), &relation, step.forward, line});
    node = step.from;
  }
  std::reverse(result.hops.begin(), result.hops.end());
  result.found = true;
  return result;
}

std::string formatPath(const PathResult& result) {
  if (result.start == result.target) return result.start + " (same entity)";
  if (!result.found)
    return "no path between " + result.start + " and " + result.target +
           " within " + std::to_string(result.maxdepth) + " hops";
  std::vector<std::string> lines;
  for (const PathHop& hop : result.hops) lines.push_back(hop.line);
  return join(lines, "\n") + "\n(" + std::to_string(lines.size()) + " hops)";
}

std::string path(const Store& store, const std::string& a, const std::string& b,
                 int64_t maxdepth) {
  return formatPath(findPath(store, a, b, maxdepth));
}

}  // namespace vetkar
