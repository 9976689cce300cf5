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
  uint32_t from = RelationGraph::kNoNode;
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

  RelationGraph graph(store.relations);
  const uint32_t startNode = graph.node(start);
  const uint32_t targetNode = graph.node(target);
  if (startNode == RelationGraph::kNoNode ||
      targetNode == RelationGraph::kNoNode || maxdepth <= 0)
    return result;

  std::vector<bool> visited(graph.nodeCount(), false);
  std::vector<PathStep> steps(graph.nodeCount());
  std::vector<std::pair<uint32_t, int64_t>> queue{{startNode, 0}};
  visited[startNode] = true;
  bool found = false;
  for (size_t head = 0; head < queue.size() && !found; ++head) {
    auto [node, depth] = queue[head];
    // Depths in the queue never decrease, so no later node may expand either.
    if (depth >= maxdepth) break;
    // A node's neighbours are taken in stored relation order, whichever end
    // the node is at; that order decides which of several shortest chains is
    // reported. Both lists are in stored order, so merging them gives it.
    RelationGraph::Span outgoing = graph.outgoing(node);
    RelationGraph::Span incoming = graph.incoming(node);
    const uint32_t* out = outgoing.begin();
    const uint32_t* in = incoming.begin();
    while (out != outgoing.end() || in != incoming.end()) {
      uint32_t relation;
      bool forward;
      if (in == incoming.end() || (out != outgoing.end() && *out <= *in)) {
        relation = *out++;
        forward = true;
        // A relation from the node to itself is in both lists; it is taken
        // once, from the subject's side.
        if (in != incoming.end() && *in == relation) ++in;
      } else {
        relation = *in++;
        forward = false;
      }
      uint32_t neighbour =
          forward ? graph.objectNode(relation) : graph.subjectNode(relation);
      if (visited[neighbour] || graph.name(neighbour).empty()) continue;
      visited[neighbour] = true;
      steps[neighbour] = {node, relation, forward};
      if (neighbour == targetNode) {
        found = true;
        break;
      }
      queue.emplace_back(neighbour, depth + 1);
    }
  }
  if (!found) return result;

  // Back from the target; the verbs are looked up only now, so an undeclared
  // verb off the chain does not matter.
  for (uint32_t node = targetNode; node != startNode;) {
    const PathStep& step = steps[node];
    const Relation& relation = store.relations[step.relation];
    const VerbDecl& verb = *lookupVerb(store.verbs, relation.verb).verb;
    std::string from(graph.name(step.from)), to(graph.name(node));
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
