#include "core/graph.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vetkar {
namespace {

TEST(Graph, ReachesFollowsOneVerbForward) {
  std::vector<Relation> relations = {{"a", "part-of", "b", ""},
                                     {"b", "part-of", "c", ""},
                                     {"c", "uses", "d", ""},
                                     {"d", "part-of", "a", ""}};
  EXPECT_TRUE(reaches(relations, "part-of", "a", "c"));
  EXPECT_FALSE(reaches(relations, "part-of", "c", "a"));
  EXPECT_FALSE(reaches(relations, "part-of", "a", "d"));
  EXPECT_TRUE(reaches(relations, "part-of", "d", "c"));
  EXPECT_TRUE(reaches(relations, "part-of", "x", "x"));
  EXPECT_FALSE(reaches(relations, "contains", "b", "a"));
}

TEST(Graph, NodeNumbersCountIdsInTheOrderFirstAdded) {
  // Enough ids to make the table grow several times over.
  std::vector<std::string> ids;
  for (int i = 0; i < 5000; ++i) ids.push_back("id-" + std::to_string(i * 7));
  NodeNumbers numbers;
  for (size_t round = 0; round < 2; ++round) {
    for (size_t i = 0; i < ids.size(); ++i)
      ASSERT_EQ(numbers.add(ids[i]), i) << ids[i] << " in round " << round;
  }
  EXPECT_EQ(numbers.size(), ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(numbers.find(ids[i]), i);
    EXPECT_EQ(numbers.name(static_cast<uint32_t>(i)), ids[i]);
  }
  for (const char* absent : {"", "id-1", "id-", "id-00"})
    EXPECT_EQ(numbers.find(absent), NodeNumbers::kNone) << absent;
  EXPECT_EQ(NodeNumbers().find("a"), NodeNumbers::kNone);
}

TEST(Graph, NeighboursComeInStoredOrderFromEitherEnd) {
  const std::vector<Relation> relations = {{"a", "uses", "b", ""},
                                           {"c", "uses", "a", ""},
                                           {"a", "uses", "a", ""},
                                           {"b", "relates-to", "c", "n"},
                                           {"a", "part-of", "b", ""}};
  RelationNeighbours graph(relations);
  // What each node lists: the other end, the relation's position, and
  // whether it is crossed from subject to object.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a", "b0> c1< b4>"}, {"b", "a0< c3> a4<"}, {"c", "a1> b3<"}};
  ASSERT_EQ(graph.nodes().size(), expected.size());
  for (const auto& [id, listed] : expected) {
    uint32_t node = graph.nodes().find(id);
    ASSERT_NE(node, NodeNumbers::kNone) << id;
    std::string seen;
    for (const RelationNeighbours::Neighbour& next : graph.of(node)) {
      if (!seen.empty()) seen += ' ';
      seen += graph.nodes().name(next.node);
      seen += std::to_string(next.relation);
      seen += next.forward ? '>' : '<';
    }
    EXPECT_EQ(seen, listed) << id;
  }
}

}  // namespace
}  // namespace vetkar
