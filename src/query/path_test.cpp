/*
 * Checks path against a second, simpler search built to give the same text, and at the exact edge
 * of its hop limit. The first test makes small random stores, asks both searches about every
 * ordered pair of ids at several limits, and turns thrown errors into text so that failures are
 * compared as well as answers. It also counts the kinds of answer seen. The second test walks one
 * long chain whose text is known in advance, so it does not lean on the slow search.
 */
#include "query/path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <unordered_map>

#include "core/error.h"
#include "core/text.h"
#include "store/schema.h"
#include "store/store.h"
#include "store/verbs.h"

namespace vetkar {
namespace {

// The search written the slow, obvious way: every expanded node scans every
// relation, the visited table is keyed by id and keeps a copy of the
// relation crossed. path must give the same text on every graph.
std::string slowPath(const Store& store, const std::string& a,
                     const std::string& b, int64_t maxdepth) {
  std::string start = resolveId(store, a);
  std::string target = resolveId(store, b);
  if (start == target) return start + " (same entity)";
  struct Step {
    std::string from;
    Relation relation;
    bool forward = false;
  };
  std::unordered_map<std::string, Step> visited;
  // The start's empty step only marks it as visited, so no relation leads back into it; the walk
  // back stops before reading it.
  visited[start] = Step{};
  std::deque<std::pair<std::string, int64_t>> queue{{start, 0}};
  bool found = false;
  while (!queue.empty() && !found) {
    // A copy, not a reference, because pop_front destroys the element that node and depth came
    // from.
    auto [node, depth] = queue.front();
    queue.pop_front();
    // A node at depth d gives neighbours at d + 1, so with a limit of 2 the nodes at depths 0 and
    // 1 are expanded. A limit of zero or less expands nothing.
    if (!(depth < maxdepth)) continue;
    for (const Relation& relation : store.relations) {
      std::string neighbour;
      bool forward;
      if (relation.subject == node) {
        neighbour = relation.object;
        forward = true;
      } else if (relation.object == node) {
        neighbour = relation.subject;
        forward = false;
      } else {
        continue;
      }
      // The first discovery wins, so a later parallel relation or an equally short route never
      // replaces a step. This also drops a relation from a node to itself.
      if (neighbour.empty() || visited.count(neighbour)) continue;
      visited[neighbour] = Step{node, relation, forward};
      if (neighbour == target) {
        found = true;
        break;
      }
      queue.push_back({neighbour, depth + 1});
    }
  }
  if (!visited.count(target))
    return "no path between " + start + " and " + target + " within " +
           std::to_string(maxdepth) + " hops";
  std::vector<std::string> lines;
  // Steps are followed from the target back to the start, so with several undeclared verbs on the
  // chain the error names the one nearest the target. The lines come out last hop first and are
  // reversed below.
  for (std::string node = target; node != start;) {
    const Step& step = visited[node];
    std::string verb = step.relation.verb.str();
    const VerbDecl& declaration = *lookupVerb(store.verbs, verb).verb;
    if (declaration.symmetric)
      lines.push_back(step.from + " -" + verb + "- " + node);
    else if (step.forward)
      lines.push_back(step.from + " -" + verb + "-> " + node);
    else
      lines.push_back(step.from + " <-" + verb + "- " + node);
    node = step.from;
  }
  std::reverse(lines.begin(), lines.end());
  return join(lines, "\n") + "\n(" + std::to_string(lines.size()) + " hops)";
}

// An error's message becomes part of the compared text, so both searches must fail alike.
// Exceptions of other types pass through and fail the test.
template <typename Search>
std::string outcome(Search search) {
  try {
    return search();
  } catch (const VetkarError& error) {
    return std::string("error: ") + error.what();
  }
}

Entity entity(const std::string& id, const std::string& redirect = "") {
  return Entity{id, id, "", {}, "concept", "", redirect, id};
}

TEST(Path, AgreesWithTheSlowSearchOnRandomGraphs) {
  // The fixed seed and the plain remainder give the same graphs on every run, so a round number in
  // a failure message can be reproduced. Adding or reordering a pick changes all the graphs after
  // it.
  std::mt19937 random(20240501);
  auto pick = [&](size_t count) { return random() % count; };
  const std::vector<std::string> verbs = {"relates-to", "part-of", "uses",
                                          "owns", "depends-on"};
  // There are at most 9 nodes, so a shortest chain has at most 8 hops and the limit 9 cuts none
  // off.
  const int64_t limits[] = {-3, 0, 1, 2, 3, 4, 9};
  int chainsOfTwoOrMore = 0, noPaths = 0, sameEntities = 0, errors = 0;

  for (int round = 0; round < 400; ++round) {
    Store store;
    store.verbs = parseSchema(defaultSchema()).verbs;
    size_t nodeCount = 2 + pick(8);
    std::vector<std::string> ids;
    for (size_t i = 0; i < nodeCount; ++i)
      ids.push_back("n" + std::to_string(i));
    // Most ids are live entities; some are tombstones (which may chain or
    // loop) and some name nothing, which a relation may still point at.
    for (const std::string& id : ids) {
      switch (pick(8)) {
        case 0:
          store.entities.put(entity(id, ids[pick(ids.size())]));
          break;
        case 1:
          break;
        default:
          store.entities.put(entity(id));
      }
    }
    size_t relationCount = pick(3 * nodeCount + 1);
    for (size_t i = 0; i < relationCount; ++i) {
      // Now and then an undeclared verb, which only matters on the chain.
      std::string verb = pick(40) == 0 ? "frobs" : verbs[pick(verbs.size())];
      store.relations.push_back({ids[pick(ids.size())], verb,
                                 ids[pick(ids.size())],
                                 pick(3) == 0 ? "a note" : ""});
    }

    for (const std::string& a : ids) {
      for (const std::string& b : ids) {
        for (int64_t limit : limits) {
          std::string expected =
              outcome([&] { return slowPath(store, a, b, limit); });
          std::string actual =
              outcome([&] { return path(store, a, b, limit); });
          ASSERT_EQ(actual, expected) << "round " << round << ": path " << a
                                      << " " << b << " " << limit;
          // One hop prints a single line break, before its "(1 hops)", so two different line break
          // positions mean at least two hops.
          if (endsWith(expected, " hops)") &&
              expected.find('\n') != expected.rfind('\n'))
            ++chainsOfTwoOrMore;
          if (startsWith(expected, "no path")) ++noPaths;
          if (endsWith(expected, "(same entity)")) ++sameEntities;
          if (startsWith(expected, "error: ")) ++errors;
        }
      }
    }
  }
  // The graphs must exercise every kind of answer, or the comparison proves
  // little.
  EXPECT_GT(chainsOfTwoOrMore, 1000);
  EXPECT_GT(noPaths, 1000);
  EXPECT_GT(sameEntities, 100);
  EXPECT_GT(errors, 100);
}

TEST(Path, LongChainStopsExactlyAtTheLimit) {
  Store store;
  store.verbs = parseSchema(defaultSchema()).verbs;
  const int length = 2000;
  for (int i = 0; i <= length; ++i)
    store.entities.put(entity("n" + std::to_string(i)));
  // Stored in reverse so that each hop crosses its relation backwards.
  for (int i = length; i > 0; --i)
    store.relations.push_back(
        {"n" + std::to_string(i), "part-of", "n" + std::to_string(i - 1), ""});
  // The node n1999 lies at depth 1999, so it is expanded towards n2000 under a limit of 2000 but
  // not under 1999.
  std::string found = path(store, "n0", "n2000", length);
  EXPECT_TRUE(startsWith(found, "n0 <-part-of- n1\nn1 <-part-of- n2\n"));
  EXPECT_TRUE(endsWith(found, "\nn1999 <-part-of- n2000\n(2000 hops)"));
  EXPECT_EQ(path(store, "n0", "n2000", length - 1),
            "no path between n0 and n2000 within 1999 hops");
}

}  // namespace
}  // namespace vetkar
