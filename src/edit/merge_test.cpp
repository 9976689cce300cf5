#include "edit/merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/relation_text.h"
#include "store/relations_file.h"
#include "store/schema.h"

namespace vetkar {
namespace {

using Relations = std::vector<Relation>;

// Readable failure messages: one display line per relation.
std::vector<std::string> lines(const Relations& relations) {
  std::vector<std::string> shown;
  for (const Relation& relation : relations)
    shown.push_back(relationLine(relation));
  return shown;
}

TEST(Merge, MergedRelations) {
  std::vector<VerbDecl> verbs =
      parseSchema(
          std::string(defaultSchema()) +
          "- verb: near | inverse: - | symmetric: yes | from: any | to: any\n")
          .verbs;
  struct Case {
    const char* what;
    Relations before;
    Relations after;  // merging "a" into "z"
  } cases[] = {
      {"both ends are rewritten; relations between the two are dropped",
       {{"a", "uses", "x", "n1"},
        {"x", "owns", "a", ""},
        {"a", "part-of", "z", ""},
        {"z", "relates-to", "a", ""},
        {"a", "supersedes", "a", ""}},
       {{"x", "owns", "z", ""}, {"z", "uses", "x", "n1"}}},
      {"duplicates keep the first note in list order",
       {{"x", "uses", "a", "from a"}, {"x", "uses", "z", "from z"}},
       {{"x", "uses", "z", "from a"}}},
      {"a duplicate without a note takes the other's",
       {{"x", "uses", "a", ""}, {"x", "uses", "z", "from z"}},
       {{"x", "uses", "z", "from z"}}},
      {"symmetric verbs put the smaller id first after the rewrite",
       {{"a", "relates-to", "m", ""}, {"a", "near", "m", ""}},
       {{"m", "near", "z", ""}, {"m", "relates-to", "z", ""}}},
      {"every symmetric relation is re-ordered, a proper prefix first",
       {{"q", "relates-to", "p", ""}, {"pp", "near", "p", ""}},
       {{"p", "near", "pp", ""}, {"p", "relates-to", "q", ""}}},
      {"inverse names and undeclared verbs are kept as stored",
       {{"m", "contains", "a", ""},
        {"a", "frobs", "m", ""},
        {"y", "frobs", "x", ""}},
       {{"m", "contains", "z", ""},
        {"y", "frobs", "x", ""},
        {"z", "frobs", "m", ""}}},
      {"a relation that merges into an existing one collapses",
       {{"m", "relates-to", "z", "kept"}, {"a", "relates-to", "m", "lost"}},
       {{"m", "relates-to", "z", "kept"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lines(mergedRelations(verbs, c.before, "a", "z")), lines(c.after))
        << c.what;
    // From a saved file, where only the changed relations move.
    Relations saved = normalizeRelations(c.before);
    EXPECT_EQ(
        lines(mergedRelations(verbs, saved, "a", "z", RelationsOrder::saved)),
        lines(mergedRelations(verbs, saved, "a", "z")))
        << c.what;
  }
}

TEST(Merge, MergedRelationsOfASavedListMoveOnlyWhatChanged) {
  // Random saved lists over few ids, so that rewritten relations land on
  // existing triples, between others and at both ends, with and without
  // notes, and hand-made symmetric relations in the wrong order occur.
  std::vector<VerbDecl> verbs = parseSchema(defaultSchema()).verbs;
  std::mt19937 random(5);
  const char* verbNames[] = {"uses", "relates-to", "part-of", "frobs"};
  for (int round = 0; round < 300; ++round) {
    Relations relations;
    size_t size = random() % 30;
    for (size_t i = 0; i < size; ++i)
      relations.push_back(
          {std::string(1, static_cast<char>('a' + random() % 6)),
           verbNames[random() % 4],
           std::string(1, static_cast<char>('a' + random() % 6)),
           random() % 3 ? "" : "n" + std::to_string(i)});
    relations = normalizeRelations(std::move(relations));
    std::string from(1, static_cast<char>('a' + random() % 6));
    std::string target(1, static_cast<char>('a' + random() % 6));
    RelationsChange changed;
    Relations merged = mergedRelations(verbs, relations, from, target,
                                       RelationsOrder::saved, &changed);
    EXPECT_EQ(lines(merged),
              lines(mergedRelations(verbs, relations, from, target)))
        << "round " << round << ": " << from << " into " << target;
    // What it says it changed is all it changed: every other relation is
    // still there as it was, unless one it put in has its triple.
    EXPECT_TRUE(std::is_sorted(changed.gone.begin(), changed.gone.end()));
    for (size_t i = 0; i < relations.size(); ++i) {
      const Relation& r = relations[i];
      bool gone = std::count(changed.gone.begin(), changed.gone.end(), i) > 0;
      bool twin = std::any_of(
          changed.added.begin(), changed.added.end(),
          [&](const Relation& added) { return sameTriple(added, r); });
      if (!gone && !twin) {
        EXPECT_EQ(std::count(merged.begin(), merged.end(), r), 1)
            << "round " << round << ": " << relationLine(r);
      }
    }
    for (const Relation& added : changed.added)
      EXPECT_TRUE(
          std::any_of(merged.begin(), merged.end(),
                      [&](const Relation& r) { return sameTriple(added, r); }))
          << "round " << round << ": " << relationLine(added);
  }
}

// A list long enough to be rewritten in several pieces at once comes out
// as rewriting it one relation at a time and sorting gives, with drops and
// moves in every piece and at their seams.
TEST(Merge, MergedRelationsOfALongListAreThoseOfOneRelationAtATime) {
  std::vector<VerbDecl> verbs = parseSchema(defaultSchema()).verbs;
  std::mt19937 random(11);
  const char* verbNames[] = {"uses", "relates-to", "part-of", "frobs"};
  Relations relations;
  for (size_t i = 0; i < 70000; ++i)
    relations.push_back({"n" + std::to_string(random() % 900),
                         verbNames[random() % 4],
                         "n" + std::to_string(random() % 900),
                         random() % 3 ? "" : "n" + std::to_string(i)});
  for (size_t i = 0; i < relations.size(); i += 997)
    relations[i].subject = "n17";
  relations = normalizeRelations(std::move(relations));
  for (auto [from, target] : {std::pair{"n17", "n5"}, std::pair{"n17", "n0"}}) {
    SCOPED_TRACE(std::string(from) + " into " + target);
    Relations expected;
    for (Relation r : relations) {
      if (r.subject == from) r.subject = target;
      if (r.object == from) r.object = target;
      if (r.verb == "relates-to" && r.object < r.subject)
        std::swap(r.subject, r.object);
      if (r.subject != r.object) expected.push_back(r);
    }
    expected = normalizeRelations(std::move(expected));
    EXPECT_EQ(lines(mergedRelations(verbs, relations, from, target,
                                    RelationsOrder::saved)),
              lines(expected));
    EXPECT_EQ(lines(mergedRelations(verbs, relations, from, target)),
              lines(expected));
  }
}

TEST(Merge, CarryAliasesIgnoresAsciiCaseOnly) {
  struct Case {
    std::vector<std::string> from, into, after;
  } cases[] = {
      {{"DataBase", "db"}, {"database"}, {"database", "db"}},
      // An alias carried over counts for the later ones.
      {{"Pg", "PG", "pg"}, {}, {"Pg"}},
      {{"\xc3\x84"}, {"\xc3\xa4"}, {"\xc3\xa4", "\xc3\x84"}},
      {{}, {"a", "A"}, {"a", "A"}},
  };
  for (Case& c : cases) {
    carryAliases(c.from, c.into);
    EXPECT_EQ(c.into, c.after);
  }
}

}  // namespace
}  // namespace vetkar
