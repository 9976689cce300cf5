/*
 * Checks reachability along one verb, the numbering of ids, the relation lists of each node,
 * neighbour lists, shortest chains and the relation that carries each hop of a chain. The
 * hand-written cases state their answers outright; the random ones compare with a plainly written
 * model or with the same search run another way. Several tests repeat their checks over a range of
 * run sizes, because cutting the relation list into runs must not change a result. The random
 * engines have fixed seeds, so a failing round can be run again. Atom numbers are turned back into
 * ids before neighbour lists are compared, so a mismatch reads as text.
 */
#include "core/graph.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"

namespace vetkar {
namespace {

TEST(Graph, ReachesFollowsOneVerbForward) {
  // Along part-of, d leads to a, a to b and b to c, where the chain ends: c has only a uses
  // relation to d, which must not extend it. So d reaches c, but a does not reach d.
  std::vector<Relation> relations = {{"a", "part-of", "b", ""},
                                     {"b", "part-of", "c", ""},
                                     {"c", "uses", "d", ""},
                                     {"d", "part-of", "a", ""}};
  EXPECT_TRUE(reaches(relations, "part-of", "a", "c"));
  EXPECT_FALSE(reaches(relations, "part-of", "c", "a"));
  EXPECT_FALSE(reaches(relations, "part-of", "a", "d"));
  EXPECT_TRUE(reaches(relations, "part-of", "d", "c"));
  // A start that is itself the target counts as reached, even though no relation names it.
  EXPECT_TRUE(reaches(relations, "part-of", "x", "x"));
  // A verb that no relation carries leads nowhere; in particular, the part-of relation from a to b
  // is not read backwards under another name.
  EXPECT_FALSE(reaches(relations, "contains", "b", "a"));
}

TEST(Graph, NodeNumbersCountIdsInTheOrderFirstAdded) {
  // Enough ids to make the table grow several times over.
  std::vector<std::string> ids;
  // Steps of 7 keep the ids distinct and leave gaps, such as id-1, for the absent lookups below.
  for (int i = 0; i < 5000; ++i) ids.push_back("id-" + std::to_string(i * 7));
  NodeNumbers numbers;
  // The second round adds ids that are already held: each must give back its first number, and the
  // size must stay at 5000.
  for (size_t round = 0; round < 2; ++round) {
    for (size_t i = 0; i < ids.size(); ++i)
      ASSERT_EQ(numbers.add(ids[i]), i) << ids[i] << " in round " << round;
  }
  EXPECT_EQ(numbers.size(), ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(numbers.find(ids[i]), i);
    EXPECT_EQ(numbers.name(static_cast<uint32_t>(i)), ids[i]);
  }
  // "id-" begins every stored id and "id-00" extends the stored "id-0", so a lookup that compared
  // only part of an id would fail here.
  for (const char* absent : {"", "id-1", "id-", "id-00"})
    EXPECT_EQ(numbers.find(absent), NodeNumbers::kNone) << absent;
  EXPECT_EQ(NodeNumbers().find("a"), NodeNumbers::kNone);
}

TEST(Graph, RelationGraphHoldsTheKeptRelationsInStoredOrder) {
  // Lists long enough to cross many 64-relation words, with few, some and
  // all of their relations kept.
  std::mt19937 random(7);
  const std::vector<std::string> ids = {"a", "b", "c", "d", "e", "f"};
  const std::vector<std::string> verbs = {"uses", "part-of", "owns"};
  for (size_t length : {0, 1, 63, 64, 65, 200, 1000}) {
    std::vector<Relation> relations;
    for (size_t i = 0; i < length; ++i)
      relations.push_back({ids[random() % ids.size()],
                           verbs[random() % verbs.size()],
                           ids[random() % ids.size()], ""});
    const std::function<bool(const Relation&)> filters[] = {
        {},
        [](const Relation& r) { return r.verb == "part-of"; },
        [](const Relation& r) { return r.verb != "owns"; },
        [](const Relation&) { return false; }};
    for (const auto& keep : filters) {
      RelationGraph graph(relations, keep);
      // Every kept relation, by its ends' ids, in stored order: what the
      // graph's lists of each node must hold.
      std::map<std::string, std::vector<uint32_t>> out, in;
      for (uint32_t i = 0; i < relations.size(); ++i) {
        // An empty filter keeps everything, and calling an empty std::function throws, so it is
        // tested before the call.
        if (keep && !keep(relations[i])) continue;
        // The lists hold positions in the whole list, not among the kept relations: if only 0 and
        // 2 are kept, they hold 0 and 2. A relation from an id to itself goes once into each map.
        out[relations[i].subject.str()].push_back(i);
        in[relations[i].object.str()].push_back(i);
        ASSERT_EQ(graph.name(graph.subjectNode(i)), relations[i].subject)
            << length << " " << i;
        ASSERT_EQ(graph.name(graph.objectNode(i)), relations[i].object)
            << length << " " << i;
      }
      // An id whose relations were all filtered out must have no node, so the filter that rejects
      // everything has to give a graph of zero nodes.
      std::set<std::string> named;
      for (const auto& [id, list] : out) named.insert(id);
      for (const auto& [id, list] : in) named.insert(id);
      EXPECT_EQ(graph.nodeCount(), named.size()) << length;
      for (const std::string& id : ids) {
        uint32_t node = graph.node(id);
        if (!named.count(id)) {
          EXPECT_EQ(node, RelationGraph::kNoNode) << id;
          continue;
        }
        ASSERT_NE(node, RelationGraph::kNoNode) << id;
        auto listOf = [](RelationGraph::Span span) {
          return std::vector<uint32_t>(span.begin(), span.end());
        };
        // A node that is only ever an object has no key in `out`, and one that is only a subject
        // none in `in`; operator[] then supplies the empty list expected there.
        EXPECT_EQ(listOf(graph.outgoing(node)), out[id]) << length << id;
        EXPECT_EQ(listOf(graph.incoming(node)), in[id]) << length << id;
      }
    }
  }
}

// What a node lists: the other end of each relation at either end of it,
// named through `names` (by atom number), "?" for a number it lacks.
std::string neighboursOf(const RelationNeighbours& graph, const std::string& id,
                         const std::map<uint32_t, std::string>& names) {
  std::string seen;
  for (uint32_t next : graph.of(Atom(id).index())) {
    if (!seen.empty()) seen += ' ';
    auto name = names.find(next);
    seen += name == names.end() ? "?" : name->second;
  }
  return seen;
}

std::map<uint32_t, std::string> namesOf(
    const std::vector<Relation>& relations) {
  std::map<uint32_t, std::string> names;
  // Verbs are not entered, so a verb's number that strayed into a neighbour list would show up as
  // "?".
  for (const Relation& relation : relations) {
    names[relation.subject.index()] = relation.subject.str();
    names[relation.object.index()] = relation.object.str();
  }
  return names;
}

// Run sizes that split a short list every way: one relation a run, a few,
// and the whole list in one.
constexpr size_t kRunSizes[] = {1, 2, 3, 65536};

TEST(Graph, NeighboursComeInStoredOrderFromEitherEnd) {
  const std::vector<Relation> relations = {{"a", "uses", "b", ""},
                                           {"c", "uses", "a", ""},
                                           {"a", "uses", "a", ""},
                                           {"b", "relates-to", "c", "n"},
                                           {"a", "part-of", "b", ""}};
  // The relation from a to itself left out; an id that no relation names
  // (made after the graph too) lists nothing.
  Atom("named-by-none");
  // For a, relation 0 gives b, relation 1 gives c from its object end, relation 2 is skipped and
  // relation 4 gives b again. The verb makes no difference, and repeats are kept.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a", "b c b"}, {"b", "a c a"}, {"c", "a b"}, {"named-by-none", ""}};
  const std::map<uint32_t, std::string> names = namesOf(relations);
  for (size_t runSize : kRunSizes) {
    RelationNeighbours graph(relations, runSize);
    for (const auto& [id, listed] : expected)
      EXPECT_EQ(neighboursOf(graph, id, names), listed) << id << " " << runSize;
    // neighboursOf makes this atom itself, so for the first run size it is newer than the graph;
    // for the later sizes it already exists.
    EXPECT_EQ(neighboursOf(graph, "made-after-the-graph", names), "");
  }
}

TEST(Graph, NeighboursInRunsAgreeWithOneWalkOnRandomGraphs) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    // With 2 to 61 ids and at most 899 relations, pairs can recur and the list can be empty. The
    // run size of 65536 below therefore takes any of these lists in one run.
    const size_t ids = 2 + random() % 60;
    std::vector<Relation> relations(random() % 900);
    for (Relation& relation : relations) {
      relation.subject = Atom("r" + std::to_string(random() % ids));
      relation.verb = "uses";
      relation.object = Atom("r" + std::to_string(random() % ids));
    }
    // Written the obvious way: every relation in order, to both its ends.
    std::map<std::string, std::string> expected;
    for (const Relation& relation : relations) {
      // Without this skip the loop below would list the id twice as its own neighbour.
      if (relation.subject == relation.object) continue;
      for (auto [from, to] : {std::pair{relation.subject, relation.object},
                              std::pair{relation.object, relation.subject}}) {
        std::string& listed = expected[from.str()];
        if (!listed.empty()) listed += ' ';
        listed += to.view();
      }
    }
    const std::map<uint32_t, std::string> names = namesOf(relations);
    for (size_t runSize : {size_t{1}, size_t{5}, size_t{64}, size_t{65536}}) {
      RelationNeighbours graph(relations, runSize);
      for (size_t n = 0; n < ids; ++n) {
        const std::string id = "r" + std::to_string(n);
        EXPECT_EQ(neighboursOf(graph, id, names), expected[id])
            << "round " << round << " " << id << " runs of " << runSize;
      }
    }
  }
}

TEST(Graph, ShortestChainsAgreeInRunsAndWalkedOnRandomGraphs) {
  std::mt19937 random(5);
  int longChains = 0, none = 0;
  for (int round = 0; round < 10; ++round) {
    const size_t ids = 3 + random() % 20;
    std::vector<Relation> relations(random() % 100);
    // Now and then an empty end, which no chain may pass through.
    auto end = [&] {
      return random() % 50 == 0 ? Atom()
                                : Atom("c" + std::to_string(random() % ids));
    };
    for (Relation& relation : relations) {
      relation.subject = end();
      relation.verb = "uses";
      relation.object = end();
    }
    for (size_t a = 0; a < ids; ++a) {
      for (size_t b = 0; b < ids; ++b) {
        if (a == b) continue;
        const uint32_t start = Atom("c" + std::to_string(a)).index();
        const uint32_t target = Atom("c" + std::to_string(b)).index();
        // The first three limits lie below the depth of 16 given to the second call and 40 lies
        // above it, so chains are compared on both sides of that depth.
        for (int64_t limit : {1, 2, 5, 40}) {
          // No depth scanned: the walk over a graph of the relations.
          const std::vector<uint32_t> walked =
              shortestChain(relations, start, target, limit, 0);
          if (walked.size() > 3) ++longChains;
          if (walked.empty()) ++none;
          // Whole chains are compared, not just their lengths, so where several are equally short
          // both ways must choose the same one.
          for (size_t runSize : {size_t{5}, size_t{65536}})
            ASSERT_EQ(
                shortestChain(relations, start, target, limit, 16, runSize),
                walked)
                << "round " << round << ": " << a << " to " << b << " within "
                << limit << ", runs of " << runSize;
        }
      }
    }
  }
  // These bounds keep the comparison meaningful: if nearly every result were empty or very short,
  // agreement would show little. Each walk is counted once, whatever the number of run sizes.
  EXPECT_GT(longChains, 200) << none;
  EXPECT_GT(none, 1000) << longChains;
}

TEST(Graph, FirstCrossingsTakeTheEarliestRelationEitherWay) {
  const std::vector<Relation> relations = {
      {"a", "uses", "a", ""}, {"c", "uses", "b", ""},    {"a", "uses", "b", ""},
      {"b", "uses", "c", ""}, {"b", "part-of", "a", ""}, {"c", "uses", "d", ""},
      {"x", "uses", "a", ""}};
  auto chainOf = [&](const std::vector<std::string>& ids) {
    std::vector<uint32_t> chain;
    for (const std::string& id : ids) chain.push_back(Atom(id).index());
    return chain;
  };
  // Each hop as the relation's position and whether it runs from the
  // hop's first end to its second; "-" where no relation joins them.
  const struct {
    std::vector<std::string> chain;
    // From b to a the answer is "2<", not "4>": relation 2 runs from a to b but is stored before
    // relation 4, which runs from b to a. In the same way the hop from b to c takes relation 1,
    // stored as c to b, ahead of relation 3.
    std::string crossings;
  } cases[] = {
      {{"a"}, ""},
      {{"a", "b"}, "2>"},
      {{"b", "a"}, "2<"},
      {{"a", "b", "c"}, "2> 1<"},
      {{"d", "c", "b", "a", "x"}, "5< 1> 2< 6<"},
      {{"a", "c"}, "-"},
      {{"x", "a", "d"}, "6> -"},
      {{"a", "no-relation-names-me"}, "-"},
  };
  for (size_t runSize : kRunSizes)
    for (const auto& test : cases) {
      std::string seen;
      for (const Crossing& crossing :
           firstCrossings(relations, chainOf(test.chain), runSize)) {
        if (!seen.empty()) seen += ' ';
        // UINT32_MAX marks a hop that no relation joins. It still takes its place in the result,
        // so x, a, d reads "6> -".
        if (crossing.relation == UINT32_MAX) {
          seen += '-';
          continue;
        }
        seen += std::to_string(crossing.relation);
        seen += crossing.forward ? '>' : '<';
      }
      EXPECT_EQ(seen, test.crossings)
          << join(test.chain, " ") << " " << runSize;
    }
}

}  // namespace
}  // namespace vetkar
