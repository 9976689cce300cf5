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

std::string path(const Store& store, const std::string& a, const std::string& b,
                 int64_t maxdepth) {
  const std::string start = resolveId(store, a);
  const std::string target = resolveId(store, b);
  if (start == target) return start + " (same entity)";
  const std::string noPath = "no path between " + start + " and " + target +
                             " within " + std::to_string(maxdepth) + " hops";

  RelationGraph graph(store.relations);
  const uint32_t startNode = graph.node(start);
  const uint32_t targetNode = graph.node(target);
  if (startNode == RelationGraph::kNoNode ||
      targetNode == RelationGraph::kNoNode || maxdepth <= 0)
    return noPath;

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
  if (!found) return noPath;

  // Back from the target; the verbs are looked up only now, so an undeclared
  // verb off the chain does not matter.
  std::vector<std::string> lines;
  for (uint32_t node = targetNode; node != startNode;) {
    const PathStep& step = steps[node];
    const Relation& relation = store.relations[step.relation];
    const VerbDecl& verb = *lookupVerb(store.verbs, relation.verb).verb;
    lines.push_back(hopLine(graph.name(step.from), relation, step.forward, verb,
                            graph.name(node)));
    node = step.from;
  }
  std::reverse(lines.begin(), lines.end());
  return join(lines, "\n") + "\n(" + std::to_string(lines.size()) + " hops)";
}

}  // namespace vetkar
