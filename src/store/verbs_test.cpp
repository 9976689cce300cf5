/*
 * Checks the verb rules and the cycle search on small hand-written tables. Verbs come from schema
 * text through parseSchema, while relations are written out directly, so findCycles can be given
 * lists that were never brought into stored form. The last test builds random graphs and compares
 * findCycles and reaches with testing::literalReaches, which serves as the definition. Messages
 * are compared whole, so a change of wording or order fails here too.
 */
#include "store/verbs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/error.h"
#include "core/graph.h"
#include "core/testing.h"
#include "store/cycles.h"
#include "store/schema.h"

namespace vetkar {
namespace {

using Relations = std::vector<Relation>;

std::vector<VerbDecl> defaultVerbs() {
  return parseSchema(defaultSchema()).verbs;
}

TEST(Verbs, LookupPrefersOwnNamesOverInverseNames) {
  // The name "b" is both the inverse of the first verb and the own name of the second, so a search
  // that stopped at the first hit of either kind would return "a". The list stays in a local
  // because the match points into it.
  std::vector<VerbDecl> verbs =
      parseSchema(
          "- verb: a | inverse: b | symmetric: no | from: any | to: any\n"
          "- verb: b | inverse: c | symmetric: no | from: any | to: any\n")
          .verbs;
  VerbMatch match = lookupVerb(verbs, "b");
  EXPECT_EQ(match.verb->name, "b");
  EXPECT_FALSE(match.viaInverse);
  match = lookupVerb(verbs, "c");
  EXPECT_EQ(match.verb->name, "b");
  EXPECT_TRUE(match.viaInverse);
  EXPECT_FALSE(findVerb(verbs, "d").has_value());
  EXPECT_EQ(testing::raisedMessage([&] { lookupVerb(verbs, "d"); }),
            "unknown verb: d");
}

TEST(Verbs, CanonicalRelation) {
  std::vector<VerbDecl> verbs = defaultVerbs();
  struct Case {
    const char *subject, *verb, *object;
    // An inverse name swaps the ends: car contains wheel becomes wheel part-of car. For the
    // symmetric relates-to the ids are compared as strings, so "a" goes before "a-b", its own
    // extension. The verb uses is neither, so b uses a keeps its order although "a" is smaller.
    Relation stored;
  } cases[] = {
      {"car", "contains", "wheel", {"wheel", "part-of", "car", ""}},
      {"x", "superseded-by", "y", {"y", "supersedes", "x", ""}},
      {"b", "relates-to", "a", {"a", "relates-to", "b", ""}},
      {"a-b", "relates-to", "a", {"a", "relates-to", "a-b", ""}},
      {"a", "relates-to", "b", {"a", "relates-to", "b", ""}},
      {"b", "uses", "a", {"b", "uses", "a", ""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(canonicalRelation(verbs, c.subject, c.verb, c.object), c.stored)
        << c.subject << " " << c.verb << " " << c.object;
  EXPECT_EQ(testing::raisedMessage(
                [&] { canonicalRelation(verbs, "a", "frobs", "b"); }),
            "unknown verb: frobs");
}

TEST(Verbs, DomainRangeProblem) {
  Store store;
  store.verbs = defaultVerbs();
  auto add = [&](const char* id, const char* type) {
    store.entities.put(testing::testEntity(id, type));
  };
  // The type decides, not the id: rule-1 is a concept, so it fails the preference that applies-to
  // expects, while pref passes.
  add("rule-1", "concept");
  add("laptop", "machine");
  add("pref", "preference");
  add("alice", "person");
  EXPECT_EQ(
      domainRangeProblem(store, {"rule-1", "applies-to", "laptop", ""}),
      "domain/range mismatch: rule-1 (concept) applies-to laptop (machine); "
      "verb expects preference -> any");
  EXPECT_EQ(domainRangeProblem(store, {"pref", "applies-to", "laptop", ""}),
            "");
  // With one end missing there is no type to compare, so the answer is empty and not a mismatch.
  EXPECT_EQ(domainRangeProblem(store, {"rule-1", "applies-to", "missing", ""}),
            "");
  EXPECT_EQ(domainRangeProblem(store, {"rule-1", "frobs", "laptop", ""}), "");
  // A symmetric verb fits when the types fit either way round.
  store.verbs = parseSchema(
                    "- verb: near | inverse: - | symmetric: yes | from: person "
                    "| to: machine\n")
                    .verbs;
  // The declared direction is person to machine; laptop near alice runs machine to person and fits
  // only when swapped. In the next check rule-1 is a concept, which fits neither end.
  EXPECT_EQ(domainRangeProblem(store, {"laptop", "near", "alice", ""}), "");
  EXPECT_NE(domainRangeProblem(store, {"laptop", "near", "rule-1", ""}), "");
}

TEST(Cycles, FindCyclesReportsEveryRelationOnACycleInListOrder) {
  // A relation from an id to itself is a cycle of one. Loops of contains or depends-on give no
  // message, since the search covers only part-of and supersedes.
  struct Case {
    Relations relations;
    std::vector<std::string> messages;
  } cases[] = {
      {{{"a", "part-of", "b", ""}, {"b", "part-of", "a", ""}},
       {"part-of cycle through: a part-of b",
        "part-of cycle through: b part-of a"}},
      {{{"a", "supersedes", "a", ""}},
       {"supersedes cycle through: a supersedes a"}},
      {{{"a", "contains", "b", ""}, {"b", "contains", "a", ""}}, {}},
      {{{"a", "depends-on", "b", ""}, {"b", "depends-on", "a", ""}}, {}},
      // The supersedes messages come after all part-of ones; a tail hanging
      // off a cycle is not on it.
      {{{"x", "supersedes", "y", ""},
        {"y", "supersedes", "x", ""},
        {"c", "part-of", "a", ""},
        {"t", "part-of", "c", ""},
        {"a", "part-of", "b", ""},
        {"b", "part-of", "c", ""}},
       {"part-of cycle through: c part-of a",
        "part-of cycle through: a part-of b",
        "part-of cycle through: b part-of c",
        "supersedes cycle through: x supersedes y",
        "supersedes cycle through: y supersedes x"}},
      {{{"a", "part-of", "b", ""},
        {"b", "part-of", "c", ""},
        {"a", "part-of", "c", ""}},
       {}},
      // Diamonds and shared ends close no cycle; a cycle of one verb is
      // found among many relations of the other.
      {{{"a", "part-of", "b", ""},
        {"a", "part-of", "c", ""},
        {"b", "part-of", "d", ""},
        {"c", "part-of", "d", ""},
        {"d", "supersedes", "a", ""},
        {"a", "supersedes", "b", ""},
        {"b", "supersedes", "d", ""}},
       {"supersedes cycle through: d supersedes a",
        "supersedes cycle through: a supersedes b",
        "supersedes cycle through: b supersedes d"}},
  };
  for (const Case& c : cases) EXPECT_EQ(findCycles(c.relations), c.messages);
}

// The cycle search and reaches must agree with the definition: a relation is
// on a cycle when its object reaches its subject.
TEST(Cycles, AgreesWithReachesOnRandomGraphs) {
  // The fixed seed gives the same graphs on every run, so a reported round can be repeated.
  // Unsigned arithmetic wraps without undefined behaviour.
  uint32_t seed = 12345;
  auto next = [&](uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so the upper half is used.
    return (seed >> 16) % bound;
  };
  for (int round = 0; round < 300; ++round) {
    Relations relations;
    // From 0 to 11 relations, so empty lists occur as well.
    size_t count = next(12);
    for (size_t i = 0; i < count; ++i) {
      const char* verb = next(3) == 0 ? "supersedes" : "part-of";
      // Only six ids, a to f, make cycles, duplicates and self relations frequent. Braces evaluate
      // left to right, which keeps the draws in a fixed order.
      relations.push_back({std::string(1, char('a' + next(6))), verb,
                           std::string(1, char('a' + next(6))), ""});
    }
    // The verb is the outer loop because findCycles reports part-of before supersedes, each in
    // list order.
    std::vector<std::string> expected;
    for (const char* verb : {"part-of", "supersedes"})
      for (const Relation& r : relations)
        if (r.verb == verb &&
            testing::literalReaches(relations, verb, r.object, r.subject))
          expected.push_back(std::string(verb) + " cycle through: " +
                             r.subject + " " + verb + " " + r.object);
    EXPECT_EQ(findCycles(relations), expected) << "round " << round;
    // Tries all 36 ordered pairs, including an id with itself.
    for (char from = 'a'; from < 'g'; ++from)
      for (char to = 'a'; to < 'g'; ++to)
        EXPECT_EQ(
            reaches(relations, "part-of", std::string(1, from),
                    std::string(1, to)),
            testing::literalReaches(relations, "part-of", std::string(1, from),
                                    std::string(1, to)));
  }
}

}  // namespace
}  // namespace vetkar
