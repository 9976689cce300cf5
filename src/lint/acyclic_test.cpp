/*
 * Checks isAcyclic against a table of small graphs; one loop compares each answer with the
 * expected one and prints the case's name on a mismatch.
 */
#include "lint/acyclic.h"

#include <gtest/gtest.h>

#include <string>

namespace vetkar {
namespace {

TEST(Acyclic, TellsAGraphWithACycleFromOneWithout) {
  struct Case {
    std::string name;
    size_t nodes;
    std::vector<Edge> edges;
    bool acyclic;
  };
  // In "cycle behind a tail" only 0 -> 1 is taken: node 1 still waits for the edge from 3, so 1 of
  // 5 edges is counted and the answer is false.
  const std::vector<Case> cases = {
      {"no edges", 3, {}, true},
      {"chain", 4, {{0, 1}, {1, 2}, {2, 3}}, true},
      {"chain listed backwards", 4, {{2, 3}, {1, 2}, {0, 1}}, true},
      {"diamond", 4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, true},
      {"the same edge twice", 2, {{0, 1}, {0, 1}}, true},
      {"forest", 6, {{1, 0}, {2, 0}, {4, 3}, {5, 4}}, true},
      {"edge to itself", 2, {{0, 1}, {1, 1}}, false},
      {"two nodes", 2, {{0, 1}, {1, 0}}, false},
      {"cycle behind a tail",
       5,
       {{0, 1}, {1, 2}, {2, 3}, {3, 1}, {3, 4}},
       false},
      {"cycle with nothing entering", 4, {{1, 2}, {2, 3}, {3, 1}}, false},
      {"cycle apart from a chain",
       6,
       {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {5, 3}},
       false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isAcyclic(c.nodes, c.edges), c.acyclic) << c.name;
}

}  // namespace
}  // namespace vetkar
