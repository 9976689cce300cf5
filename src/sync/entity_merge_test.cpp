/*
 * Runs mergeEntities on whole file texts and compares the merged text and the conflict flag. Most
 * inputs come from one helper that varies only label, aliases, body and redirect, so a difference
 * in the result points to one of these. The body merge is passed in as a callback, which lets the
 * tests see whether it is called and with what, without running git. A last test covers the marker
 * detection.
 */
#include "sync/entity_merge.h"

#include <gtest/gtest.h>

#include "sync/conflict.h"

namespace vetkar {
namespace {

// An entity file as saveEntity writes it.
std::string file(const char* label, const char* aliases, const char* body = "",
                 const char* redirect = "") {
  // An empty alias list still leaves "aliases: " with its trailing space, as the merged text has
  // it; an empty redirect or body leaves out its line.
  std::string text = std::string("---\nid: db\ntype: concept\nlabel: ") +
                     label + "\naliases: " + aliases +
                     "\ncreated: 2024-05-01\n";
  if (*redirect) text += std::string("redirect: ") + redirect + "\n";
  text += "---\n";
  if (*body) text += std::string(body) + "\n";
  return text;
}

TEST(EntityMerge, MergesFieldsAliasesAndBodies) {
  struct Case {
    const char* what;
    // In the alias case, a is dropped because theirs lacks it and c because ours does; x, new on
    // both sides, is kept once, giving x, b, y. With an empty ancestor the base fields are empty,
    // so differing labels conflict while equal ids and types do not. Where ours removed the
    // redirect, its side of the block is empty and the block stands just before the closing "---".
    std::string ancestor, ours, theirs, merged;
    bool conflicted;
  } cases[] = {
      {"a label changed on theirs", file("DB", ""), file("DB", ""),
       file("Database", ""), file("Database", ""), false},
      {"the label on ours, an alias on theirs", file("DB", "pg"),
       file("Database", "pg"), file("DB", "pg, postgres"),
       file("Database", "pg, postgres"), false},
      {"aliases added and removed on both sides, ours in order first",
       file("DB", "a, b, c"), file("DB", "x, a, b"), file("DB", "b, c, y, x"),
       file("DB", "x, b, y"), false},
      {"a redirect set on ours, the label changed on theirs", file("DB", ""),
       file("DB", "", "", "database"), file("Db", ""),
       file("Db", "", "", "database"), false},
      {"the body changed on ours only", file("DB", "", "old"),
       file("DB", "", "new"), file("DB", "", "old"), file("DB", "", "new"),
       false},
      {"a label changed differently on both sides", file("DB", "pg"),
       file("Database", "pg"), file("Data base", "pg, sql"),
       "---\nid: db\ntype: concept\n" +
           conflictBlock("label: Database\n", "label: Data base\n") +
           "aliases: pg, sql\ncreated: 2024-05-01\n---\n",
       true},
      {"a redirect set differently on both sides, one of them none",
       file("DB", "", "", "x"), file("DB", ""), file("DB", "", "", "y"),
       "---\nid: db\ntype: concept\nlabel: DB\naliases: \ncreated: "
       "2024-05-01\n" +
           conflictBlock("", "redirect: y\n") + "---\n",
       true},
      {"the file added on both sides alike", "", file("DB", "pg", "text"),
       file("DB", "pg", "text"), file("DB", "pg", "text"), false},
      {"the file added on both sides with other labels and aliases", "",
       file("DB", "pg"), file("Database", "sql"),
       "---\nid: db\ntype: concept\n" +
           conflictBlock("label: DB\n", "label: Database\n") +
           "aliases: pg, sql\ncreated: 2024-05-01\n---\n",
       true},
      {"a hand-written file is written canonically",
       "---\nID: db\ntype: concept\nlabel: DB\n---\n",
       "---\r\nid: db\r\ntype: concept\r\nlabel: DB\r\naliases: pg,,\r\n"
       "extra: x\r\n---\r\n\r\n",
       "---\nID: db\ntype: concept\nlabel: DB\n---\n",
       "---\nid: db\ntype: concept\nlabel: DB\naliases: pg\ncreated: \n---\n",
       false},
  };
  for (const Case& c : cases) {
    std::optional<MergedText> merged =
        mergeEntities(c.ancestor, c.ours, c.theirs, "db",
                      [&](std::string_view, std::string_view,
                          std::string_view) -> MergedText {
                        // In each case at least two of the three bodies are equal, so the merge
                        // must pick one without calling this.
                        ADD_FAILURE() << c.what << ": bodies merged";
                        return {};
                      });
    // Stops the test here when there is no result, because the next lines dereference it.
    ASSERT_TRUE(merged.has_value()) << c.what;
    EXPECT_EQ(merged->text, c.merged) << c.what;
    EXPECT_EQ(merged->conflicted, c.conflicted) << c.what;
  }
}

TEST(EntityMerge, BodiesChangedOnBothSidesAreMergedAsText) {
  std::vector<std::string> seen;
  auto mergeBodies = [&](std::string_view ancestor, std::string_view ours,
                         std::string_view theirs) {
    // Copies are taken because the views point to entities that are gone once mergeEntities
    // returns.
    seen = {std::string(ancestor), std::string(ours), std::string(theirs)};
    // The two line breaks at the end must be cut to the one that the written file has.
    return MergedText{"merged\nbody\n\n", true};
  };
  std::optional<MergedText> merged =
      mergeEntities(file("DB", "", "base"), file("DB", "a", "mine"),
                    file("Db", "", "yours"), "db", mergeBodies);
  ASSERT_TRUE(merged.has_value());
  EXPECT_EQ(seen, (std::vector<std::string>{"base", "mine", "yours"}));
  // The label comes from theirs and the alias from ours, so no field conflicts; the flag can only
  // come from the body merge.
  EXPECT_EQ(merged->text, file("Db", "a", "merged\nbody"));
  EXPECT_TRUE(merged->conflicted);
}

TEST(EntityMerge, LeavesFilesItCannotReadToTheLineMerge) {
  std::string good = file("DB", "");
  // The second text carries markers inside its front matter, as an earlier unresolved merge leaves
  // them; the third has no id.
  std::string unreadable[] = {
      "no front matter\n",
      "---\nid: db\ntype: concept\n<<<<<<< ours\nlabel: A\n=======\n"
      "label: B\n>>>>>>> theirs\n---\n",
      "---\ntype: concept\n---\n",
  };
  auto never = [](std::string_view, std::string_view, std::string_view) {
    return MergedText{};
  };
  // One unreadable text in any of the three positions is enough to give up, even when the other
  // two are equal.
  for (const std::string& text : unreadable) {
    EXPECT_FALSE(mergeEntities(text, good, good, "db", never)) << text;
    EXPECT_FALSE(mergeEntities(good, text, good, "db", never)) << text;
    EXPECT_FALSE(mergeEntities(good, good, text, "db", never)) << text;
  }
}

TEST(Conflict, FindsMarkerLinesButNotHeadingUnderlines) {
  EXPECT_TRUE(hasConflictMarkers(conflictBlock("a\n", "b\n")));
  // A bare marker counts, and the "\r" of a Windows line end must not be taken for its eighth
  // character.
  EXPECT_TRUE(hasConflictMarkers("x\r\n>>>>>>>\r\n"));
  EXPECT_FALSE(hasConflictMarkers("Title\n=======\n"));
  // The eighth character decides: here it is "<" and "x", not a space.
  EXPECT_FALSE(hasConflictMarkers("<<<<<<<< eight\n>>>>>>>x\n"));
}

}  // namespace
}  // namespace vetkar
