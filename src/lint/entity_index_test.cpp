#include "lint/entity_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testing.h"

namespace vetkar {
namespace {

TEST(EntityIndex, NumbersThePresentEntitiesInMapOrder) {
  EntityMap map;
  for (const char* id : {"b", "a", "gone", "c"})
    map.put(testing::testEntity(id));
  map.erase("gone");
  WorkerPool pool(2);
  EntityIndex index(map, pool);
  ASSERT_EQ(index.size(), 3u);
  struct Case {
    std::string id;
    uint32_t position;
  };
  for (const Case& c : std::vector<Case>{{"b", 0},
                                         {"a", 1},
                                         {"c", 2},
                                         {"gone", EntityIndex::kNone},
                                         {"", EntityIndex::kNone},
                                         {"B", EntityIndex::kNone},
                                         {"ab", EntityIndex::kNone}}) {
    EXPECT_EQ(index.find(c.id), c.position) << c.id;
    if (c.position != EntityIndex::kNone) EXPECT_EQ(index[c.position].id, c.id);
  }
  EXPECT_EQ(EntityIndex(EntityMap(), pool).find("a"), EntityIndex::kNone);
}

// Runs of one subject cross the pieces the work is cut into, and an id
// without an entity sits among them: every end must be the one a lookup of
// its own gives, on one thread and on several.
TEST(EntityIndex, FindsTheEndsOfEveryRelationOnAnyNumberOfThreads) {
  EntityMap map;
  for (int i = 0; i < 500; ++i)
    map.put(testing::testEntity("e" + std::to_string(i)));
  std::vector<Relation> relations;
  for (int i = 0; i < 40000; ++i) {
    std::string subject =
        i % 997 == 0 ? "missing" : "e" + std::to_string(i / 75);
    relations.push_back(
        {subject, "uses", "e" + std::to_string(i * 7 % 503), ""});
  }
  for (unsigned threads : {1u, 4u}) {
    WorkerPool pool(threads);
    EntityIndex index(map, pool);
    RelationEnds ends = findEnds(index, relations, pool);
    ASSERT_EQ(ends.subject.size(), relations.size());
    ASSERT_EQ(ends.object.size(), relations.size());
    size_t mismatches = 0;
    for (size_t i = 0; i < relations.size(); ++i)
      mismatches += ends.subject[i] != index.find(relations[i].subject) ||
                    ends.object[i] != index.find(relations[i].object);
    EXPECT_EQ(mismatches, 0u) << threads << " threads";
  }
}

}  // namespace
}  // namespace vetkar
