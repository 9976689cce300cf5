/*
 * Tests what blocks the removal of an entity and what a cascading removal leaves behind. The first
 * two cases build a small Store in memory and compare the lists findRemovalObstacles returns,
 * their order included. The last one makes a relation list long enough to be split into several
 * pieces and checks the search against positions worked out by a plain loop. It then writes the
 * data to a directory, loads it and runs rm, after which the Store and the rewritten relations.tsv
 * must hold the same remaining relations.
 */
#include "edit/rm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/relation_text.h"
#include "core/testing.h"
#include "store/relation_lines.h"
#include "store/relations_file.h"
#include "store/store.h"
#include "store/testing.h"

namespace vetkar {
namespace {

using Ids = std::vector<std::string>;

// Each inner list holds an id, a type and optionally a redirect; the first two must be present.
// Relations stay in the order given, so a test can tell stored order from entity order.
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
  // x-and-y is spared by its second target, nowhere by having no applies-to relation, not-a-pref
  // by its type, and via-inverse because only the literal verb applies-to counts. twice-x has two
  // relations to x but must be listed once.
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
  // x-and-y would still apply to x once y is gone.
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
  // The relation from x to itself matches at both ends yet is listed once; xx and x- show that ids
  // are compared whole.
  EXPECT_EQ(touching, (Ids{"p uses x  # n", "x part-of q", "x relates-to x"}));
  EXPECT_EQ(obstacles.touchingAt, (std::vector<size_t>{0, 1, 3}));
  // Only direct redirects: c points at b, not at x.
  EXPECT_EQ(obstacles.redirectors, (Ids{"b", "a"}));
  EXPECT_EQ(findRemovalObstacles(store, "b").redirectors, Ids{"c"});
  EXPECT_TRUE(findRemovalObstacles(store, "q").redirectors.empty());
}

// The search is shared out in pieces: relations of the id at the seams,
// side by side and at both ends, and a preference's applies-to relations
// in different pieces, must be found as one pass finds them, and removing
// them must leave the others in their order.
class RmCascadeTest : public testing::DataDirTest {};

TEST_F(RmCascadeTest, FindsAndRemovesTheIdsRelationsAcrossPieces) {
  for (const char* id : {"x", "pref-x", "pref-both", "y"})
    write("entities/" + std::string(id) + ".md",
          "---\nid: " + std::string(id) + "\ntype: " +
              (std::string(id).starts_with("pref") ? "preference" : "concept") +
              "\n---\n");
  std::vector<Relation> relations;
  std::vector<size_t> expectedAt;
  // In pieces of 16384 this makes five, the last one short: 4 * 16384 = 65536 leaves 4464.
  const size_t count = 70000;
  for (size_t i = 0; i < count; ++i) {
    // Hits lie on both sides of each seam, such as 16383 and 16384, at both ends, and scattered
    // between (5, 9978, 19951), so the runs of kept relations that rm moves up differ in length,
    // some being empty.
    bool touches = i == 0 || i == count - 1 || i % 16384 == 0 ||
                   i % 16384 == 16383 || i % 9973 == 5;
    std::string other = "o" + std::to_string(i);
    // 20000, 40000 and 60000 fall in the second, third and fourth pieces, so the two targets of
    // pref-both can only be brought together after the pieces are joined.
    if (i == 20000)
      relations.push_back({"pref-x", "applies-to", "x", ""});
    else if (i == 40000)
      relations.push_back({"pref-both", "applies-to", "x", ""});
    else if (i == 60000)
      relations.push_back({"pref-both", "applies-to", "y", ""});
    else if (touches)
      relations.push_back({i % 2 ? "x" : other, "uses", i % 2 ? other : "x",
                           i % 3 ? "" : "note"});
    else
      relations.push_back({other, "uses", "y", ""});
    // Judged from the relation itself rather than from `touches`, because 20000 and 40000 also
    // name x as their object.
    if (relations.back().subject == Atom("x") ||
        relations.back().object == Atom("x"))
      expectedAt.push_back(i);
  }
  Store store;
  for (const char* id : {"x", "pref-x", "pref-both", "y"})
    store.entities.put(testing::testEntity(
        id, std::string(id).starts_with("pref") ? "preference" : "concept"));
  store.relations = relations;
  RemovalObstacles obstacles = findRemovalObstacles(store, "x");
  EXPECT_EQ(obstacles.touchingAt, expectedAt);
  ASSERT_EQ(obstacles.touching.size(), expectedAt.size());
  for (size_t k = 0; k < expectedAt.size(); ++k)
    EXPECT_EQ(obstacles.touching[k], relations[expectedAt[k]]) << k;
  EXPECT_EQ(obstacles.widenedPreferences, Ids{"pref-x"});

  // Without the preference that would lose its only target, rm goes ahead.
  std::vector<Relation> kept;
  std::string file;
  for (size_t i = 0; i < relations.size(); ++i) {
    if (i == 20000) continue;
    const Relation& r = relations[i];
    if (r.subject == Atom("x") || r.object == Atom("x")) continue;
    kept.push_back(r);
  }
  std::vector<Relation> before;
  for (size_t i = 0; i < relations.size(); ++i)
    if (i != 20000) before.push_back(relations[i]);
  // Dropping relations from a sorted list leaves it sorted, so with both lists sorted alike the
  // result of rm can be compared element by element.
  std::sort(before.begin(), before.end(),
            [](const Relation& a, const Relation& b) {
              return compareRelations(a, b) < 0;
            });
  std::sort(kept.begin(), kept.end(), [](const Relation& a, const Relation& b) {
    return compareRelations(a, b) < 0;
  });
  write("relations.tsv", formatRelations(before));
  // Cascade lifts only the refusal over x's own relations; a preference about to lose its last
  // target blocks the removal regardless.
  std::filesystem::remove(dir_ / "entities/pref-x.md");
  Store loaded = loadStore(dir());
  std::string result = rm(loaded, "x", true);
  EXPECT_EQ(loaded.relations, kept);
  EXPECT_EQ(read(dir_ / "relations.tsv"), formatRelations(kept));
  EXPECT_TRUE(result.ends_with("removed entities/x.md")) << result;
}

}  // namespace
}  // namespace vetkar
