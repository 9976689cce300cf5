/*
 * Runs link and unlink on small relations.tsv files and compares the whole rewritten file with the
 * expected text. Each case writes its file and loads a fresh Store, so no case sees relations left
 * by another. The files come both in saved order and out of it, which sends the commands through
 * both their binary search and their scan from the start. Refusals are checked by their message.
 */
#include "edit/link.h"

#include <gtest/gtest.h>

#include "core/relation_text.h"
#include "core/testing.h"
#include "store/relation_order.h"
#include "store/store.h"
#include "store/testing.h"

namespace vetkar {
namespace {

// Entities a, b, c and d exist before each test because link refuses unknown ids; the tests write
// only relations.tsv themselves.
class LinkTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    for (const char* id : {"a", "b", "c", "d"})
      write("entities/" + std::string(id) + ".md",
            "---\nid: " + std::string(id) + "\ntype: concept\n---\n");
  }
  std::string relationsFile() { return read(dir_ / "relations.tsv"); }
};

// Each case starts from its relations.tsv. A saved file is sorted without
// repeated triples; a hand-edited one may be neither, and both must come out
// the same way.
struct LinkCase {
  const char* what;
  const char* before;
  // Subject, verb and object are as typed; the stored form may swap the ends, as when d relates-to
  // b is stored as b relates-to d.
  const char* subject;
  const char* verb;
  const char* object;
  const char* note;
  const char* after;
  const char* storedNote;  // the note the result reports
};

TEST_F(LinkTest, StoresTheRelationInSavedOrderAndReportsItsNote) {
  // In the last case the scan stops at position 0, whose copy has no note, and the empty new note
  // changes nothing there. Saving then folds both copies into one with the note "later", so link
  // has to look the triple up again to report it.
  const LinkCase cases[] = {
      {"a new relation goes between the ones around it",
       "a\tuses\tc\nb\tuses\ta\n", "a", "uses", "b", "n",
       "a\tuses\tb\tn\na\tuses\tc\nb\tuses\ta\n", "n"},
      {"at the start", "b\tuses\ta\n", "a", "uses", "b", "",
       "a\tuses\tb\nb\tuses\ta\n", ""},
      {"at the end", "a\tuses\tb\n", "b", "uses", "a", "",
       "a\tuses\tb\nb\tuses\ta\n", ""},
      {"an inverse name and a symmetric verb are stored in canonical form",
       "a\tuses\tc\n", "d", "relates-to", "b", "",
       "a\tuses\tc\nb\trelates-to\td\n", ""},
      {"a new note replaces the stored one", "a\tuses\tb\told\n", "a", "uses",
       "b", "new", "a\tuses\tb\tnew\n", "new"},
      {"no note keeps the stored one", "a\tuses\tb\told\nc\tuses\ta\n", "a",
       "uses", "b", "", "a\tuses\tb\told\nc\tuses\ta\n", "old"},
      {"a hand-edited file comes out sorted", "c\tuses\ta\na\tuses\tb\n", "b",
       "uses", "c", "", "a\tuses\tb\nb\tuses\tc\nc\tuses\ta\n", ""},
      {"of a repeated triple the first copy takes the note",
       "c\tuses\ta\na\tuses\tb\na\tuses\tb\n", "a", "uses", "b", "n",
       "a\tuses\tb\tn\nc\tuses\ta\n", "n"},
      {"a repeated triple folds into one with the note a later copy had",
       "a\tuses\tb\nc\tuses\ta\na\tuses\tb\tlater\n", "a", "uses", "b", "",
       "a\tuses\tb\tlater\nc\tuses\ta\n", "later"},
  };
  for (const LinkCase& c : cases) {
    write("relations.tsv", c.before);
    Store store = loadStore(dir());
    RelationChange change = link(store, c.subject, c.verb, c.object, c.note);
    EXPECT_EQ(relationsFile(), c.after) << c.what;
    // What the next change in this process trusts instead of a check.
    EXPECT_TRUE(store.relationsInSavedOrder) << c.what;
    EXPECT_TRUE(inSavedOrder(store.relations)) << c.what;
    EXPECT_TRUE(change.linked) << c.what;
    EXPECT_EQ(std::string_view(change.relation.note), c.storedNote) << c.what;
    EXPECT_EQ(relationChangeText(change),
              "linked " + relationText(change.relation))
        << c.what;
  }
}

TEST_F(LinkTest, RefusesACycleInAnyFile) {
  // In all three files a leads through b to c, so c part-of a would close the loop. The third file
  // is out of saved order only because of its repeated line.
  for (const char* before : {
           "a\tpart-of\tb\nb\tpart-of\tc\n",  // saved
           "b\tpart-of\tc\na\tpart-of\tb\n",  // hand-edited
           "a\tpart-of\tb\na\tpart-of\tb\nb\tpart-of\tc\n",
       }) {
    write("relations.tsv", before);
    Store store = loadStore(dir());
    EXPECT_EQ(
        testing::raisedMessage([&] { link(store, "c", "part-of", "a", ""); }),
        "would create a cycle in part-of: c part-of a")
        << before;
    // The refusal comes before the list or the file is touched, so the same Store can serve the
    // next link.
    EXPECT_EQ(relationsFile(), before);
    // The other way round closes none.
    link(store, "a", "part-of", "c", "");
    EXPECT_EQ(relationsFile(), "a\tpart-of\tb\na\tpart-of\tc\nb\tpart-of\tc\n")
        << before;
  }
}

TEST_F(LinkTest, UnlinkRemovesTheFirstStoredCopy) {
  struct Case {
    const char* what;
    const char* before;
    const char* after;
  } cases[] = {
      {"saved", "a\tuses\tb\tn\na\tuses\tc\n", "a\tuses\tc\n"},
      {"hand-edited", "a\tuses\tc\na\tuses\tb\tn\n", "a\tuses\tc\n"},
      {"a repeated triple keeps its later copy",
       "a\tuses\tb\tn\nc\tuses\ta\na\tuses\tb\tn\n",
       "a\tuses\tb\tn\nc\tuses\ta\n"},
  };
  for (const Case& c : cases) {
    write("relations.tsv", c.before);
    Store store = loadStore(dir());
    // Typed by the inverse name, this resolves to a uses b. In the repeated case position 0 is
    // erased, and the save then sorts the later copy ahead of c uses a.
    RelationChange change = unlink(store, "b", "used-by", "a");
    EXPECT_EQ(relationsFile(), c.after) << c.what;
    EXPECT_FALSE(change.linked);
    EXPECT_EQ(relationChangeText(change), "unlinked a uses b") << c.what;
    // The removed line had the note n, but the result is built from the typed ids and verb, so it
    // has none.
    EXPECT_EQ(std::string_view(change.relation.note), "") << c.what;
    EXPECT_EQ(testing::raisedMessage([&] { unlink(store, "a", "uses", "d"); }),
              "no such relation: a uses d")
        << c.what;
  }
}

}  // namespace
}  // namespace vetkar
