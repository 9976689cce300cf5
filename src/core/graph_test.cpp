#include "core/graph.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vetkar
