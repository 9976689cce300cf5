#include "edit/rm.h"

#include <gtest/gtest.h>

#include "core/relation_text.h"
#include "core/testing.h"

namespace vetkar {
namespace {

using Ids = std::vector<std::string>;

Store storeWith(const std::vector<std::vector<std::string>>& entities,
                std::vector<Relation> relations) {
  Store store;
  for (const std::vector<std::string>& fields : entities)
    store.entities.put(testing::testEntity(fields[0], fields[1],
                                           fields.size() > 2 ? fields[2] : ""));
  store.relations = std::move(relations);
  return store;
}

TEST(Rm, WidenedPreferences) {
  Store store = storeWith({{"x", "machine"},
                           {"only-x", "preference"},
                           {"twice-x", "preference"},
                           {"x-and-y", "preference"},
                           {"nowhere", "preference"},
                           {"not-a-pref", "concept"},
                           {"via-inverse", "preference"},
                           {"a-last", "preference"},
                           {"dead-pref", "preference", "only-x"}},
                          {{"twice-x", "applies-to", "x", ""},
                           {"only-x", "applies-to", "x", ""},
                           {"x-and-y", "applies-to", "x", ""},
                           {"a-last", "applies-to", "x", ""},
                           {"x-and-y", "applies-to", "y", ""},
                           {"twice-x", "applies-to", "x", "again"},
                           {"not-a-pref", "applies-to", "x", ""},
                           {"x", "scope-of", "via-inverse", ""},
                           {"dead-pref", "applies-to", "x", ""},
                           {"nowhere", "uses", "x", ""}});
  // Entity order, not relation order; tombstones count.
  EXPECT_EQ(findRemovalObstacles(store, "x").widenedPreferences,
            (Ids{"only-x", "twice-x", "a-last", "dead-pref"}));
  // A preference's own applies-to relations never widen it.
  EXPECT_EQ(findRemovalObstacles(store, "only-x").widenedPreferences, Ids{});
  EXPECT_EQ(findRemovalObstacles(store, "y").widenedPreferences, Ids{});
}

TEST(Rm, TouchingRelationsAndRedirectors) {
  Store store = storeWith({{"b", "concept", "x"},
                           {"x", "concept"},
                           {"a", "concept", "x"},
                           {"c", "concept", "b"}},
                          {{"p", "uses", "x", "n"},
                           {"x", "part-of", "q", ""},
                           {"xx", "uses", "x-", ""},
                           {"x", "relates-to", "x", ""}});
  RemovalObstacles obstacles = findRemovalObstacles(store, "x");
  Ids touching;
  for (const Relation& relation : obstacles.touching)
    touching.push_back(relationLine(relation));
  EXPECT_EQ(touching, (Ids{"p uses x  # n", "x part-of q", "x relates-to x"}));
  // Only direct redirects: c points at b, not at x.
  EXPECT_EQ(obstacles.redirectors, (Ids{"b", "a"}));
  EXPECT_EQ(findRemovalObstacles(store, "b").redirectors, Ids{"c"});
  EXPECT_TRUE(findRemovalObstacles(store, "q").redirectors.empty());
}

}  // namespace
}  // namespace vetkar
