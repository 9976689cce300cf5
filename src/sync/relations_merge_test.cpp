/*
 * Checks mergeRelations on small literal texts, with no files and no git. One table pairs three
 * input texts with the exact merged text and conflict flag, and a second test covers the texts for
 * which the merge must return nothing.
 */
#include "sync/relations_merge.h"

#include <gtest/gtest.h>

namespace vetkar {
namespace {

// Two rows show the order of the rules. With the note "old" in the ancestor, a removal on ours and
// "new" on theirs, the removal is tested before the notes are compared, so the result is empty.
// With "old", "mine" and "yours" no two versions agree, so both lines go into a conflict block,
// and the unchanged x line follows it.
TEST(RelationsMerge, MergesRelationSetsByTriple) {
  struct Case {
    const char* what;
    const char* ancestor;
    const char* ours;
    const char* theirs;
    // The whole expected text, compared byte for byte, so the markers, the order of the lines and
    // the final line break all count.
    const char* merged;
    bool conflicted;
  } cases[] = {
      {"nothing changed", "a\tuses\tb\n", "a\tuses\tb\n", "a\tuses\tb\n",
       "a\tuses\tb\n", false},
      {"added on ours", "a\tuses\tb\n", "a\tuses\tb\na\tuses\tc\n",
       "a\tuses\tb\n", "a\tuses\tb\na\tuses\tc\n", false},
      {"added on theirs", "a\tuses\tb\n", "a\tuses\tb\n",
       "a\tuses\tb\nc\tuses\tb\tn\n", "a\tuses\tb\nc\tuses\tb\tn\n", false},
      {"neighbouring lines added on both sides", "a\tuses\tb\nd\tuses\te\n",
       "a\tuses\tb\nb\tuses\tc\nd\tuses\te\n",
       "a\tuses\tb\nc\tuses\td\nd\tuses\te\n",
       "a\tuses\tb\nb\tuses\tc\nc\tuses\td\nd\tuses\te\n", false},
      {"the same relation added on both sides", "", "a\tuses\tb\tn\n",
       "a\tuses\tb\tn\n", "a\tuses\tb\tn\n", false},
      {"removed on ours", "a\tuses\tb\na\tuses\tc\n", "a\tuses\tc\n",
       "a\tuses\tb\na\tuses\tc\n", "a\tuses\tc\n", false},
      {"removed on theirs, added next to it on ours", "a\tuses\tb\n",
       "a\tuses\tb\na\tuses\tc\n", "", "a\tuses\tc\n", false},
      {"removed on both sides", "a\tuses\tb\nx\tuses\ty\n", "x\tuses\ty\n",
       "x\tuses\ty\n", "x\tuses\ty\n", false},
      {"removed on one side, its note changed on the other",
       "a\tuses\tb\told\n", "", "a\tuses\tb\tnew\n", "", false},
      {"a note changed on ours", "a\tuses\tb\told\n", "a\tuses\tb\tnew\n",
       "a\tuses\tb\told\n", "a\tuses\tb\tnew\n", false},
      {"a note given on theirs", "a\tuses\tb\n", "a\tuses\tb\n",
       "a\tuses\tb\tnew\n", "a\tuses\tb\tnew\n", false},
      {"a note cleared on theirs", "a\tuses\tb\told\n", "a\tuses\tb\told\n",
       "a\tuses\tb\n", "a\tuses\tb\n", false},
      {"the same note change on both sides", "a\tuses\tb\told\n",
       "a\tuses\tb\tnew\n", "a\tuses\tb\tnew\n", "a\tuses\tb\tnew\n", false},
      {"a note changed differently on both sides",
       "a\tuses\tb\told\nx\tuses\ty\n", "a\tuses\tb\tmine\nx\tuses\ty\n",
       "a\tuses\tb\tyours\nx\tuses\ty\n",
       "<<<<<<< ours\na\tuses\tb\tmine\n=======\na\tuses\tb\tyours\n"
       ">>>>>>> theirs\nx\tuses\ty\n",
       true},
      {"added on both sides with different notes, among clean changes",
       "m\tuses\tn\n", "a\tuses\tb\nc\tuses\td\tmine\nm\tuses\tn\n",
       "c\tuses\td\nm\tuses\tn\tgiven\n",
       "a\tuses\tb\n<<<<<<< ours\nc\tuses\td\tmine\n=======\nc\tuses\td\n"
       ">>>>>>> theirs\nm\tuses\tn\tgiven\n",
       true},
      {"the result is canonical: sorted, trimmed notes, no empty note column",
       "", "b\tuses\tc\t\r\na\tuses\tb\t  two\tpieces \r\n \n", "",
       "a\tuses\tb\ttwo pieces\nb\tuses\tc\n", false},
      {"a triple twice on one side, once with a note, is one relation",
       "a\tuses\tb\n", "a\tuses\tb\na\tuses\tb\tn\n", "a\tuses\tb\n",
       "a\tuses\tb\tn\n", false},
  };
  for (const Case& c : cases) {
    std::optional<MergedText> merged =
        mergeRelations(c.ancestor, c.ours, c.theirs);
    // This has to be an ASSERT: it leaves the test when there is no value, since the lines below
    // dereference it. The EXPECTs let the remaining rows run, and the streamed name tells which
    // row failed.
    ASSERT_TRUE(merged.has_value()) << c.what;
    EXPECT_EQ(merged->text, c.merged) << c.what;
    EXPECT_EQ(merged->conflicted, c.conflicted) << c.what;
  }
}

TEST(RelationsMerge, LeavesTextsItCannotReadWholeToTheLineMerge) {
  // This text is readable on its own, so an empty result can only come from the text put beside
  // it.
  const char* good = "a\tuses\tb\n";
  const char* unreadable[] = {
      "only\ttwo\n",
      "a\tuses\tb\n<<<<<<< ours\na\tuses\tc\tx\n=======\na\tuses\tc\ty\n"
      ">>>>>>> theirs\n",
      // One triple with two notes: either one would be lost.
      "a\tuses\tb\tfirst\na\tuses\tb\tsecond\n",
  };
  // Each text takes the place of the ancestor, ours and theirs in turn, because one unreadable
  // side is enough to give up the set merge.
  for (const char* text : unreadable) {
    EXPECT_FALSE(mergeRelations(text, good, good).has_value()) << text;
    EXPECT_FALSE(mergeRelations(good, text, good).has_value()) << text;
    EXPECT_FALSE(mergeRelations(good, good, text).has_value()) << text;
  }
}

}  // namespace
}  // namespace vetkar
