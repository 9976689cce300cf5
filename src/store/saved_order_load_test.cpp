// The load tells whether relations.tsv was in saved order, found while the
// lines are parsed: it must agree with a check of the list afterwards on
// every file, every number of threads and every size of piece, since
// commands skip their own check on its word.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/model.h"
#include "store/relation_order.h"
#include "store/relations_file.h"
#include "store/store.h"
#include "store/testing.h"

namespace vetkar {
namespace {

class SavedOrderLoad : public testing::DataDirTest {
 protected:
  // Loads with every number of threads and size of piece; each load must
  // say `expected` and agree with a check of its own list.
  void expectOrder(const std::string& text, bool expected) {
    write("relations.tsv", text);
    // Parsing the whole text involves no threads or pieces, so a failure here points at the
    // comparison of lines rather than at the joining of pieces.
    EXPECT_EQ(parseRelations(text).inSavedOrder, expected) << "whole text";
    for (unsigned threads : {1u, 2u, 3u, 8u})
      for (size_t piece :
           {size_t{1}, size_t{5}, size_t{7}, size_t{64}, size_t{0}}) {
        SCOPED_TRACE(std::to_string(threads) + " threads, pieces of " +
                     std::to_string(piece));
        Store store = loadStore(dir(), LoadSettings{threads, piece});
        EXPECT_EQ(store.relationsInSavedOrder, expected);
        // The list is checked as well as the flag, which also tests the expectation itself against
        // the order the rest of the store uses.
        EXPECT_EQ(store.relationsInSavedOrder, inSavedOrder(store.relations));
      }
  }
};

TEST_F(SavedOrderLoad, FoundWhileParsing) {
  struct Case {
    const char* name;
    std::string text;
    // True when each triple is strictly greater than the one before it. Twins therefore make it
    // false, whatever their notes, and a file with fewer than two relations is in order.
    bool inOrder;
  };
  // Fields compare as unsigned bytes: 0xc3 comes after 'z' and after 0x7f, where signed chars
  // would put it first. The first differing byte decides, so "abcdefgz" comes before "abddefga" by
  // its third byte; comparing the eight bytes as one little-endian number would let the last byte
  // decide and reverse them. Many cases share eight bytes or more, so that the difference lies
  // beyond a first word.
  const Case cases[] = {
      {"empty file", "", true},
      {"one line", "a\tuses\tb\n", true},
      {"sorted by subject, verb, object",
       "a\tcalls\tz\na\tuses\tb\na\tuses\tc\nb\tcalls\ta\n", true},
      {"subjects out of order", "b\tuses\ta\na\tuses\tb\n", false},
      {"verbs out of order", "a\tuses\tb\na\tcalls\tb\n", false},
      {"objects out of order", "a\tuses\tc\na\tuses\tb\n", false},
      {"out of order only at the end",
       "a\tuses\tb\na\tuses\tc\nb\tuses\td\nb\tuses\tc\n", false},
      {"twins", "a\tuses\tb\na\tuses\tb\n", false},
      {"twins with different notes", "a\tuses\tb\tone\na\tuses\tb\ttwo\n",
       false},
      {"twins far apart on the line",
       "long-subject-name\tuses\tlong-object-name\tnote\n"
       "long-subject-name\tuses\tlong-object-name\n",
       false},
      {"notes are not compared", "a\tuses\tb\tz\na\tuses\tc\ta\n", true},
      {"a prefix comes first", "a\tuses\tb\nab\tuses\tb\n", true},
      {"a longer one before its prefix", "ab\tuses\tb\na\tuses\tb\n", false},
      {"a subject's prefix across the tab", "a\tb\tc\na b\ta\ta\n", true},
      {"byte order, capitals first", "B\tuses\tx\na\tuses\tx\n", true},
      {"byte order, lower case before capitals", "a\tuses\tx\nB\tuses\tx\n",
       false},
      {"bytes above 127 after ASCII", "z\tuses\tx\n\xc3\xa9\tuses\tx\n", true},
      {"bytes above 127 before ASCII", "\xc3\xa9\tuses\tx\nz\tuses\tx\n",
       false},
      {"malformed lines between do not count",
       "a\tuses\tb\nzz\tonly two\n\tuses\tq\na\tuses\tc\n", true},
      {"blank lines between do not count", "a\tuses\tb\n\n  \t \na\tuses\tc\n",
       true},
      {"out of order across a malformed line", "a\tuses\tc\nzz\n\na\tuses\tb\n",
       false},
      {"twins across blank lines", "a\tuses\tb\n\n\na\tuses\tb\n", false},
      {"carriage returns", "a\tuses\tb\r\na\tuses\tc\rb\tuses\ta\r\n", true},
      {"no final line break", "a\tuses\tb\na\tuses\tc", true},
      {"out of order on the last line without a break",
       "a\tuses\tc\na\tuses\tb", false},
      {"a subject's spaces are its bytes", "a \tuses\tb\na\tuses\tc\n", false},
      {"long subjects apart after eight bytes",
       "abcdefghij\tuses\tx\nabcdefghik\tuses\tx\n", true},
      {"long subjects out of order after eight bytes",
       "abcdefghik\tuses\tx\nabcdefghij\tuses\tx\n", false},
      {"long objects apart in their first word",
       "a\tuses\tabcdefgh-long\na\tuses\tabcdefgz-long\n", true},
      {"long objects out of order in their first word",
       "a\tuses\tabcdefgz-long\na\tuses\tabcdefgh-long\n", false},
      {"a word apart at two places, the first deciding",
       "a\tuses\tabcdefgz\na\tuses\tabddefga\n", true},
      {"a word apart at two places, out of order",
       "a\tuses\tabddefga\na\tuses\tabcdefgz\n", false},
      {"a byte above 127 late in a long object",
       "a\tuses\tabcdefghijkl\x7f\na\tuses\tabcdefghijkl\xc3\xa9\n", true},
      {"a byte above 127 late in a long object, out of order",
       "a\tuses\tabcdefghijkl\xc3\xa9\na\tuses\tabcdefghijkl\x7f\n", false},
      {"a long object before its own prefix",
       "a\tuses\tabcdefghijklmnopq\na\tuses\tabcdefghijklmnop\n", false},
      {"twins sixteen bytes long",
       "abcdefghijklmnop\tuses\tabcdefghijklmnop\n"
       "abcdefghijklmnop\tuses\tabcdefghijklmnop\n",
       false},
      {"verbs apart after eight bytes", "a\tdepends-on\tb\na\tdepends-to\tb\n",
       true},
      {"verbs out of order after eight bytes",
       "a\tdepends-to\tb\na\tdepends-on\tb\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectOrder(c.text, c.inOrder);
  }
}

// A missing relations.tsv loads as an empty list and gives the same answer as an empty file.
TEST_F(SavedOrderLoad, NoFileIsInOrder) {
  Store store = loadStore(dir(), LoadSettings{1});
  EXPECT_TRUE(store.relations.empty());
  EXPECT_TRUE(store.relationsInSavedOrder);
}

// Files of many lines from a few ids, sorted or with one pair swapped,
// twinned or damaged somewhere: every seam between pieces falls somewhere
// else in each.
TEST_F(SavedOrderLoad, AgreesWithACheckOnGeneratedFiles) {
  std::mt19937 random(19);
  // The ids include prefixes of each other, names that differ only late, and bytes above 127. Byte
  // order is not number order here: "c-10" comes before "c-2".
  const char* ids[] = {"a",
                       "ab",
                       "b",
                       "B",
                       "c-1",
                       "c-10",
                       "c-2",
                       "\xc3\xa9",
                       "component-long-name",
                       "component-long-nam",
                       "component-long-name-2",
                       "component-\xc3\xa9-name"};
  const char* verbs[] = {"calls", "part-of", "uses"};
  std::vector<Relation> sorted;
  for (const char* s : ids)
    for (const char* v : verbs)
      for (const char* o : ids) sorted.push_back({s, v, o, ""});
  // The ids are not listed in byte order, so the list has to be sorted first. Its 12 * 3 * 12 =
  // 432 triples are all distinct, so nothing is merged away.
  sorted = normalizeRelations(std::move(sorted));
  auto line = [](const Relation& r) {
    return r.subject.str() + "\t" + r.verb.str() + "\t" + r.object.str() + "\n";
  };
  int outOfOrder = 0, inOrder = 0;
  for (int round = 0; round < 12; ++round) {
    std::vector<Relation> relations;
    // Leaving out about a third keeps the rest strictly ascending, so only the switch below can
    // put the list out of order.
    for (const Relation& r : sorted)
      if (random() % 3 != 0) relations.push_back(r);
    // The last position is never chosen, so that at + 1 is still inside the list for the swap.
    size_t at = random() % (relations.size() - 1);
    // Twelve rounds give each kind three turns. The untouched and the damaged lists stay in order;
    // a swap of neighbours or a twin breaks the order, as the list was strictly ascending.
    switch (round % 4) {
      case 0:
        break;
      case 1:
        std::swap(relations[at], relations[at + 1]);
        break;
      case 2:
        // The inserted value is an element of the same vector; insert has to handle that even when
        // it moves or reallocates the elements.
        relations.insert(relations.begin() + static_cast<std::ptrdiff_t>(at),
                         relations[at]);
        break;
      case 3:
        // An empty verb marks the place of a damaged line. It is written with two fields only, so
        // the parser reports it as malformed and loads no relation from it.
        relations.insert(relations.begin() + static_cast<std::ptrdiff_t>(at),
                         Relation{"zz", "", "", ""});
        break;
    }
    std::string text;
    for (const Relation& r : relations)
      text += r.verb.empty() ? "zz\tdamaged\n" : line(r);
    // The marker goes before the order is checked, as the loaded list will not hold it. Left in,
    // its subject "zz" would come before smaller ones and make the expected answer false.
    relations.erase(
        std::remove_if(relations.begin(), relations.end(),
                       [](const Relation& r) { return r.verb.empty(); }),
        relations.end());
    // The expected answer comes from inSavedOrder itself, so the two counters make sure it did not
    // give the same answer in every round.
    bool expected = inSavedOrder(relations);
    (expected ? inOrder : outOfOrder) += 1;
    SCOPED_TRACE("round " + std::to_string(round));
    expectOrder(text, expected);
  }
  // Both answers were put to the test.
  EXPECT_GT(inOrder, 0);
  EXPECT_GT(outOfOrder, 0);
}

}  // namespace
}  // namespace vetkar
