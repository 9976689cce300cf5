#include "lint/entity_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/testing.h"
#include "core/text.h"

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
    if (c.position != EntityIndex::kNone) {
      EXPECT_EQ(index[c.position].id, c.id);
    }
  }
  EXPECT_EQ(EntityIndex(EntityMap(), pool).find("a"), EntityIndex::kNone);
}

// A map of many pieces of positions with holes here and there, a whole
// piece of them included: the index must number the entities left in map
// order, on one thread and on several.
TEST(EntityIndex, NumbersEntitiesInMapOrderAcrossHolesAndPieces) {
  EntityMap map;
  const int count = 70000;
  for (int i = 0; i < count; ++i)
    map.put(testing::testEntity("n" + std::to_string(i)));
  auto erased = [](int i) { return i % 7 == 3 || (i >= 20000 && i < 40000); };
  for (int i = 0; i < count; ++i)
    if (erased(i)) map.erase("n" + std::to_string(i));
  std::vector<std::string> expected;
  for (const Entity& entity : map) expected.push_back(entity.id);
  int kept = 0;
  for (int i = 0; i < count; ++i) kept += !erased(i);
  ASSERT_EQ(expected.size(), size_t(kept));
  for (unsigned threads : {1u, 4u}) {
    WorkerPool pool(threads);
    EntityIndex index(map, pool);
    ASSERT_EQ(index.size(), expected.size()) << threads << " threads";
    size_t mismatches = 0;
    for (uint32_t position = 0; position < index.size(); ++position)
      mismatches += index[position].id != expected[position] ||
                    index.find(expected[position]) != position;
    EXPECT_EQ(mismatches, 0u) << threads << " threads";
    EXPECT_EQ(index.find("n3"), EntityIndex::kNone);
    EXPECT_EQ(index.find("n30000"), EntityIndex::kNone);
  }
}

// An index made before some entities were erased, told which went, must be
// the one made afresh after: the same entities in the same places with the
// same facts, and the erased ids found nowhere. The first, the last and a
// run of neighbours are among those that go; and none going changes nothing.
TEST(EntityIndex, LosesErasedEntitiesAsAFreshIndexWould) {
  const int count = 3000;
  auto id = [](int i) { return "t" + std::to_string(i); };
  struct Case {
    std::string name;
    std::vector<int> erased;  // rising
  };
  std::vector<int> many = {0, 5, 6, 7, 8, 1234, count - 1};
  for (int i = 100; i < 3000; i += 97) many.push_back(i);
  std::sort(many.begin(), many.end());
  many.erase(std::unique(many.begin(), many.end()), many.end());
  for (const Case& c : std::vector<Case>{{"none", {}},
                                         {"first", {0}},
                                         {"last", {count - 1}},
                                         {"many", many}}) {
    EntityMap map;
    for (int i = 0; i < count; ++i)
      map.put(testing::testEntity(id(i), i % 3 ? "concept" : "tool",
                                  i % 5 ? "" : id((i + 1) % count)));
    WorkerPool pool(2);
    EntityIndex whole(map, pool);
    std::vector<uint32_t> gone;
    for (int i : c.erased) gone.push_back(whole.find(id(i)));
    std::sort(gone.begin(), gone.end());
    for (int i : c.erased) map.erase(id(i));
    const EntityIndex after(std::move(whole), gone);
    const EntityIndex fresh(map, pool);
    ASSERT_EQ(after.size(), fresh.size()) << c.name;
    ASSERT_EQ(after.size(), count - c.erased.size()) << c.name;
    size_t mismatches = 0;
    for (uint32_t p = 0; p < fresh.size(); ++p)
      mismatches += &after[p] != &fresh[p] || after.type(p) != fresh.type(p) ||
                    after.isTombstone(p) != fresh.isTombstone(p) ||
                    after.compareIdStarts(p, p > 0 ? p - 1 : p) !=
                        fresh.compareIdStarts(p, p > 0 ? p - 1 : p);
    for (int i = 0; i < count; ++i)
      mismatches += after.find(id(i)) != fresh.find(id(i));
    EXPECT_EQ(mismatches, 0u) << c.name;
    for (int i : c.erased)
      EXPECT_EQ(after.find(id(i)), EntityIndex::kNone) << c.name << " " << i;
  }
}

// The starts of ids must never order two ids against their bytes, and must
// tell every pair apart whose first sixteen bytes differ: a prefix, a
// dash (below the dot of a file name), a byte above 127, and ids that part
// only after sixteen bytes or at a byte of zero.
TEST(EntityIndex, ComparesIdStartsAsTheirBytes) {
  const std::vector<std::string> ids = {
      "a",
      "a-b",
      "ab",
      "a.b",
      std::string("a\0", 2),
      "z",
      "\xc3\xa9t\xc3\xa9",
      "abcdefghijklmnop",
      "abcdefghijklmnop-x",
      "abcdefghijklmnop-y",
      "abcdefghijklmnoq",
      "abcdefgh",
      "abcdefgh-",
  };
  EntityMap map;
  for (const std::string& id : ids) map.put(testing::testEntity(id));
  WorkerPool pool(2);
  EntityIndex index(map, pool);
  auto start = [](std::string id) {
    id.resize(16, '\0');
    return id;
  };
  for (const std::string& a : ids)
    for (const std::string& b : ids) {
      int c = index.compareIdStarts(index.find(a), index.find(b));
      int bytes = compareBytes(start(a), start(b));
      EXPECT_EQ(c, bytes < 0 ? -1 : bytes > 0 ? 1 : 0) << a << " / " << b;
      if (c != 0) {
        EXPECT_EQ(c < 0, compareBytes(a, b) < 0) << a << " / " << b;
      }
    }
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
