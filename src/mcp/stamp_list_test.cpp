/*
 * These tests build StampLists from small in-memory listings and compare them, without reading a
 * real directory. Listings are altered as plain FileStamps and then packed by listOf, so each test
 * shows what a change to a directory does to the packed form. The last test checks the age limit
 * against fixed times.
 */
#include "mcp/stamp_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace vetkar::mcp {
namespace {

using platform::FileStamp;

// The seed shifts the size, both times and the index but not the device, so entries with different
// seeds differ in four numbers: seed 5 gives 105, 2005, 3005 and 45.
FileStamp stamp(const std::string& name, uint64_t seed) {
  return FileStamp{name, 100 + seed, 2000 + int64_t(seed), 3000 + int64_t(seed),
                   7,    40 + seed};
}

// A data directory's entries and those of its entities/.
struct Listing {
  std::vector<FileStamp> top;
  std::vector<FileStamp> entities;
};

Listing sample() {
  return Listing{
      {stamp("entities", 1), stamp("relations.tsv", 2), stamp("schema.md", 3)},
      {stamp("alice.md", 4), stamp("bob.md", 5)}};
}

// Adds the top entries first, the order that StampList::add asks for.
StampList listOf(const Listing& listing) {
  StampList list;
  for (const FileStamp& s : listing.top) list.add(s, false);
  for (const FileStamp& s : listing.entities) list.add(s, true);
  return list;
}

TEST(StampList, EqualToTheSameListingTakenAgain) {
  EXPECT_EQ(listOf(sample()).size(), 5u);
  EXPECT_EQ(listOf(sample()), listOf(sample()));
  StampList reserved;
  reserved.reserveLike(listOf(sample()));
  // Reserving changes capacity alone, which equality does not look at.
  EXPECT_EQ(reserved, StampList());
  EXPECT_NE(reserved, listOf(sample()));
}

TEST(StampList, EveryChangeOfAnEntryIsSeen) {
  struct Case {
    const char* change;
    std::function<void(Listing&)> apply;
  };
  const Case cases[] = {
      {"size", [](Listing& l) { l.entities[1].size += 1; }},
      {"modified", [](Listing& l) { l.top[1].modified -= 1; }},
      {"changed", [](Listing& l) { l.entities[0].changed += 1; }},
      {"device", [](Listing& l) { l.top[0].device = 8; }},
      {"inode", [](Listing& l) { l.top[2].index += 1; }},
      {"name", [](Listing& l) { l.entities[0].name = "alicf.md"; }},
      {"longer name", [](Listing& l) { l.entities[1].name += "x"; }},
      {"shorter name", [](Listing& l) { l.top[1].name.pop_back(); }},
      {"an entry added",
       [](Listing& l) { l.entities.push_back(stamp("carol.md", 6)); }},
      {"an entry gone", [](Listing& l) { l.entities.pop_back(); }},
      {"a top entry added",
       [](Listing& l) { l.top.push_back(stamp("zeta", 9)); }},
      {"entities/ gone", [](Listing& l) { l.entities.clear(); }},
      {"an entry moved up",
       [](Listing& l) {
         // The last top slot and the first entities slot are neighbours in the packed arrays, so
         // names and numbers stay identical here. Just the count of top entries changes, from 3 to
         // 4.
         l.top.push_back(l.entities.front());
         l.entities.erase(l.entities.begin());
       }},
      {"an entry moved down",
       [](Listing& l) {
         // The same boundary crossed the other way: the count of top entries falls from 3 to 2 and
         // nothing else differs.
         l.entities.insert(l.entities.begin(), l.top.back());
         l.top.pop_back();
       }},
      {"two entries listed the other way round",
       [](Listing& l) { std::swap(l.entities[0], l.entities[1]); }},
  };
  for (const Case& c : cases) {
    Listing changed = sample();
    c.apply(changed);
    EXPECT_NE(listOf(changed), listOf(sample())) << c.change;
    EXPECT_EQ(listOf(changed), listOf(changed)) << c.change;
  }
}

TEST(StampList, NamesDoNotRunIntoEachOther) {
  // The same bytes split differently between two names are other files.
  EXPECT_NE(listOf({{}, {stamp("ab", 1), stamp("c", 1)}}),
            listOf({{}, {stamp("a", 1), stamp("bc", 1)}}));
  // An empty name still adds its NUL, so the blocks are "a", NUL, NUL against NUL, "a", NUL.
  EXPECT_NE(listOf({{stamp("a", 1)}, {stamp("", 1)}}),
            listOf({{stamp("", 1)}, {stamp("a", 1)}}));
}

TEST(StampList, SettledOnceEveryTimeIsOldEnough) {
  StampList list = listOf(sample());  // newest: changed at 3005
  struct Case {
    int64_t now;
    int64_t nanoseconds;
    bool settled;
  };
  // At 3010 the newest change is 5 old, which meets a limit of 5 but not 6. At 3004 it lies in the
  // future, so even 0 fails.
  const Case cases[] = {
      {3010, 5, true},  {3010, 6, false},    {3005, 0, true},
      {3004, 0, false}, {9000, 6000, false}, {9000, 5995, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(list.settledAt(c.now, c.nanoseconds), c.settled)
        << c.now << " " << c.nanoseconds;
  // The modification time counts as well as the change time.
  Listing modifiedLater = sample();
  // This entry's change time stays at 3001, so the modification, 3 old at 5003, is what fails the
  // limit of 4.
  modifiedLater.top[0].modified = 5000;
  EXPECT_FALSE(listOf(modifiedLater).settledAt(5003, 4));
  EXPECT_TRUE(StampList().settledAt(0, 1000));
}

}  // namespace
}  // namespace vetkar::mcp
