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

  // Atoms for the ends before the search, which knows every atom made
  // before it.
  const uint32_t startNode = Atom(start).index();
  const uint32_t targetNode = Atom(target).index();
  if (maxdepth <= 0) return result;
  // A node's neighbours come in stored relation order, whichever end the
  // node is at; that order decides which of several shortest chains is
  // reported.
  const std::vector<uint32_t> chain =
      shortestChain(store.relations, startNode, targetNode, maxdepth);
  if (chain.empty()) return result;
  // The relation each hop crossed is the first between its two ends, the
  // one the search met first.
  const std::vector<Crossing> crossings =
      firstCrossings(store.relations, chain);
  // The verbs are looked up only now, so an undeclared verb off the chain
  // does not matter; the first such verb from the target back is the one
  // named.
  for (size_t k = crossings.size(); k-- > 0;) {
    const Crossing& crossing = crossings[k];
    const Relation& relation = store.relations[crossing.relation];
    const VerbDecl& verb = *lookupVerb(store.verbs, relation.verb).verb;
    std::string from(crossing.forward ? relation.subject : relation.object);
    std::string to(crossing.forward ? relation.object : relation.subject);
    std::string line = hopLine(from, relation, crossing.forward, verb, to);
    result.hops.push_back(
        {std::move(from), std::move(to), &relation, crossing.forward, line});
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
