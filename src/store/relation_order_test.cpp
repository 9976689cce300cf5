/*
 * Checks the order test, the binary searches and the partial re-sort of relation lists against
 * hand-written answers and against slower ways of getting the same result. Small fixed lists pin
 * down byte order, repeats and insertion places. Longer generated lists put one bad pair at each
 * place in turn, so a pair skipped between threads shows up as a wrong answer. The random tests
 * build a list, bring it into saved order with normalizeRelations, since the functions under test
 * require that, and then compare with a stable sort or with reaches(). Their generators have fixed
 * seeds.
 */
#include "store/relation_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "core/graph.h"
#include "store/relations_file.h"

namespace vetkar {
namespace {

using Relations = std::vector<Relation>;

TEST(RelationOrder, SavedOrderMeansAscendingTriplesWithoutRepeats) {
  struct Case {
    const char* what;
    Relations relations;
    // The expected answer to both checks below: a list in order must come back from
    // normalizeRelations unchanged, and one out of order, or with a repeat, must come back
    // different.
    bool inOrder;
  };
  // Each failing list breaks the order in one neighbouring pair. "B" goes before "a" because its
  // byte is smaller, 0x42 against 0x61.
  const Case cases[] = {
      {"empty", {}, true},
      {"one", {{"a", "uses", "b", "n"}}, true},
      {"ascending, the notes playing no part",
       {{"a", "owns", "c", "z"},
        {"a", "uses", "b", "a"},
        {"b", "owns", "a", ""}},
       true},
      {"bytes, not letters",
       {{"B", "uses", "a", ""}, {"a", "uses", "a", ""}},
       true},
      {"a triple twice",
       {{"a", "uses", "b", ""}, {"a", "uses", "b", "n"}},
       false},
      {"objects out of order",
       {{"a", "uses", "c", ""}, {"a", "uses", "b", ""}},
       false},
      {"verbs out of order",
       {{"a", "uses", "b", ""}, {"a", "owns", "c", ""}},
       false},
      {"subjects out of order",
       {{"b", "owns", "a", ""}, {"a", "uses", "b", ""}},
       false},
      {"a prefix comes first",
       {{"ab", "uses", "b", ""}, {"a", "uses", "b", ""}},
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(inSavedOrder(c.relations), c.inOrder) << c.what;
    // The order normalizeRelations leaves is the same order.
    EXPECT_EQ(normalizeRelations(c.relations) == c.relations, c.inOrder)
        << c.what;
  }
}

TEST(RelationOrder, ThreadsSharingTheCheckMissNoPair) {
  // One pair out of order at every place, for several numbers of threads:
  // the pieces' edges are among the places. Once with the subjects
  // deciding, once with the objects of one subject and verb.
  Relations bySubject, byObject;
  // Counting from 1000 keeps every number at four digits, so byte order is number order; from 0,
  // "s10" would sort before "s9".
  for (int i = 0; i < 150; ++i) {
    bySubject.push_back({"s" + std::to_string(1000 + i), "uses", "o", ""});
    byObject.push_back({"s", "uses", "o" + std::to_string(1000 + i), ""});
  }
  for (Relations relations : {bySubject, byObject})
    for (unsigned threads : {1u, 2u, 3u, 7u}) {
      ASSERT_TRUE(inSavedOrder(relations, threads));
      // Either change below leaves exactly one bad pair, the one ending at `place`, so only the
      // piece that checks it can answer false. With 7 threads the 149 pairs fall into 28 pieces,
      // the second checking those that end at 6 to 10. One thread takes them in groups of 64, 64
      // and 21, whose edges are covered too.
      for (size_t place = 1; place < relations.size(); ++place) {
        std::swap(relations[place - 1], relations[place]);
        EXPECT_FALSE(inSavedOrder(relations, threads))
            << threads << " threads, swapped at " << place;
        // An equal neighbour breaks the order as well.
        std::swap(relations[place - 1], relations[place]);
        Relation held = relations[place];
        relations[place] = relations[place - 1];
        EXPECT_FALSE(inSavedOrder(relations, threads))
            << threads << " threads, repeated at " << place;
        relations[place] = held;
      }
    }
  // A list long enough to be shared out by default.
  Relations relations;
  // At 65536 relations a share, 200000 make four shares, so up to four threads are used.
  for (int i = 0; i < 200000; ++i)
    relations.push_back({"s" + std::to_string(1000000 + i), "uses", "o", ""});
  EXPECT_TRUE(inSavedOrder(relations));
  std::swap(relations[150000], relations[150001]);
  EXPECT_FALSE(inSavedOrder(relations));
}

// Against a plain stable sort and collapse, on saved lists with a few
// relations changed: onto a neighbour's triple or a far one, onto a triple
// of another changed one, with and without notes, at the ends.
TEST(RelationOrder, NormalizingAFewChangesAgreesWithAStableSort) {
  std::mt19937 random(17);
  auto letter = [&](int count) {
    return std::string(1, static_cast<char>('a' + random() % count));
  };
  auto less = [](const Relation& a, const Relation& b) {
    return compareRelations(a, b) < 0;
  };
  for (int round = 0; round < 500; ++round) {
    Relations input;
    size_t size = 1 + random() % 30;
    // There are only 5 * 3 * 2 * 3 = 90 possible triples, so repeats are common. A note carries
    // its index, which tells whose note was kept.
    for (size_t i = 0; i < size; ++i)
      input.push_back({letter(5) + letter(3), random() % 2 ? "uses" : "owns",
                       letter(3), random() % 3 ? "" : "n" + std::to_string(i)});
    input = normalizeRelations(input);
    std::vector<uint32_t> changed;
    for (uint32_t i = 0; i < input.size(); ++i) {
      if (random() % 4 != 0) continue;
      // Positions are added in ascending order, as normalizeChangedRelations requires. A change
      // may draw the value already there, so a listed relation can also be unchanged.
      changed.push_back(i);
      switch (random() % 3) {
        case 0:
          // A first letter of "f" occurs in no generated subject, so such a relation moves behind
          // all the unchanged ones.
          input[i].subject = letter(6) + letter(3);
          break;
        case 1:
          // The source may itself have been changed already, which gives several changed relations
          // one triple.
          input[i] = input[random() % input.size()];
          input[i].note = random() % 2 ? "" : "m" + std::to_string(i);
          break;
        default:
          input[i].object = letter(4);
      }
    }
    Relations expected = input;
    // Stability matters here: among equal triples the earlier one must stay first, because the
    // collapse below prefers its note.
    std::stable_sort(expected.begin(), expected.end(), less);
    Relations collapsed;
    for (const Relation& r : expected) {
      if (!collapsed.empty() && sameTriple(collapsed.back(), r)) {
        if (collapsed.back().note.empty()) collapsed.back().note = r.note;
      } else {
        collapsed.push_back(r);
      }
    }
    EXPECT_EQ(normalizeChangedRelations(input, changed), collapsed)
        << "round " << round;
  }
}

TEST(RelationOrder, BinarySearchesFindTriplesAndNeighbours) {
  const Relations relations{
      {"a", "owns", "b", ""}, {"a", "uses", "b", ""}, {"a", "uses", "d", ""},
      {"b", "uses", "a", ""}, {"c", "owns", "a", ""},
  };
  // Both searches rely on this order, so the answers below mean nothing without it.
  ASSERT_TRUE(inSavedOrder(relations));
  struct Position {
    const char *subject, *verb, *object;
    size_t at;
  };
  // An absent triple gets its insertion place: "a uses c" belongs between positions 1 and 2, so
  // the answer is 2, and a triple after all others gets the size, 5.
  for (const Position& p : std::initializer_list<Position>{
           {"a", "owns", "b", 0},
           {"a", "owns", "a", 0},
           {"a", "uses", "c", 2},
           {"a", "uses", "d", 2},
           {"a", "uses", "e", 3},
           {"b", "owns", "z", 3},
           {"c", "owns", "a", 4},
           {"d", "a", "a", 5},
       })
    EXPECT_EQ(triplePosition(relations, p.subject, p.verb, p.object), p.at)
        << p.subject << " " << p.verb << " " << p.object;
  struct Range {
    const char *subject, *verb;
    size_t first, last;
  };
  // A pair that no relation has gives an empty range where it would stand: "part-of" sorts between
  // "owns" and "uses", hence [1, 1).
  for (const Range& r : std::initializer_list<Range>{
           {"a", "owns", 0, 1},
           {"a", "uses", 1, 3},
           {"a", "part-of", 1, 1},
           {"b", "uses", 3, 4},
           {"b", "owns", 3, 3},
           {"z", "uses", 5, 5},
       })
    EXPECT_EQ(subjectVerbRange(relations, r.subject, r.verb),
              std::make_pair(r.first, r.last))
        << r.subject << " " << r.verb;
}

TEST(RelationOrder, ReachesAsTheGraphDoes) {
  // Random lists in saved order over few ids, so that long ways, cycles and
  // ids no relation names all occur; every pair is asked.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    Relations relations;
    int ids = 3 + round % 9;
    std::uniform_int_distribution<int> id(0, ids - 1), verb(0, 2);
    for (int i = 0; i < ids * 2; ++i)
      relations.push_back({"n" + std::to_string(id(random)),
                           verb(random) == 0 ? "uses" : "part-of",
                           "n" + std::to_string(id(random)), ""});
    relations = normalizeRelations(std::move(relations));
    // Running up to and including `ids` asks about one id that no relation names; it still reaches
    // itself.
    for (int a = 0; a <= ids; ++a)
      for (int b = 0; b <= ids; ++b) {
        std::string start = "n" + std::to_string(a);
        std::string target = "n" + std::to_string(b);
        EXPECT_EQ(reachesInSavedOrder(relations, "part-of", start, target),
                  reaches(relations, "part-of", start, target))
            << "round " << round << ": " << start << " to " << target;
      }
  }
}

}  // namespace
}  // namespace vetkar
