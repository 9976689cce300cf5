#include "core/atom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/text.h"

namespace vetkar {
namespace {

TEST(Atom, EqualBytesMakeOneAtomAndOthersAnother) {
  std::string text = "depends-on";
  Atom fromView = std::string_view(text);
  Atom fromString = text;
  Atom fromChars = "depends-on";
  EXPECT_EQ(fromView.index(), fromString.index());
  EXPECT_EQ(fromView.index(), fromChars.index());
  EXPECT_TRUE(fromView == fromChars);
  EXPECT_EQ(fromView.view(), "depends-on");
  EXPECT_EQ(fromView.str(), text);
  EXPECT_EQ(fromView.size(), text.size());
  EXPECT_EQ(std::hash<Atom>{}(fromView), std::hash<Atom>{}(fromChars));

  Atom other = "depends-on ";
  EXPECT_NE(other.index(), fromView.index());
  EXPECT_TRUE(other != fromView);

  Atom empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.index(), 0u);
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(empty.view(), "");
  EXPECT_TRUE(Atom("") == empty);
  EXPECT_TRUE(Atom(std::string()) == empty);
  EXPECT_FALSE(fromView.empty());
  EXPECT_NE(fromView.index(), 0u);
}

TEST(Atom, KeepsEveryByteOfTheString) {
  const std::vector<std::string> texts = {std::string("a\0b", 3),
                                          std::string("a\0c", 3),
                                          std::string("a", 1),
                                          std::string("\0", 1),
                                          std::string("\0\0", 2),
                                          "\xff\xfe not UTF-8",
                                          "caf\xc3\xa9",
                                          "cafe",
                                          std::string(5000, 'x'),
                                          std::string(5001, 'x'),
                                          "tab\there",
                                          "line\nbreak"};
  std::set<uint32_t> indices;
  for (const std::string& text : texts) {
    Atom atom = text;
    EXPECT_EQ(atom.size(), text.size());
    EXPECT_EQ(atom.view(), std::string_view(text));
    EXPECT_EQ(Atom(text).index(), atom.index());
    indices.insert(atom.index());
  }
  EXPECT_EQ(indices.size(), texts.size());
}

// The hash as it was first defined: the bytes in words of eight, the last
// one filled up with zeros. Unordered containers of atoms are visited in an
// order that follows it, so a faster way of reading the bytes must give the
// same values.
uint32_t plainHash(std::string_view text) {
  uint64_t h = 0x9e3779b97f4a7c15ULL ^ (text.size() * 0xbf58476d1ce4e5b9ULL);
  for (size_t at = 0; at < text.size(); at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + at, std::min<size_t>(8, text.size() - at));
    h = (h ^ word) * 0x94d049bb133111ebULL;
    h ^= h >> 29;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return static_cast<uint32_t>(h ^ (h >> 32));
}

// Every length a word and its tail can have, at every place in memory and
// among other bytes: the hash reads the string's bytes and no others, so the
// same bytes find the same atom wherever they lie.
TEST(Atom, HashReadsTheBytesOnlyWhereverTheyLie) {
  for (size_t length = 0; length <= 33; ++length) {
    std::string text;
    for (size_t i = 0; i < length; ++i)
      text += static_cast<char>('a' + (i * 7 + length) % 26);
    if (length > 2) text[length / 2] = static_cast<char>(0xe9);
    Atom atom = text;
    EXPECT_EQ(atom.hash(), plainHash(text)) << "length " << length;
    for (size_t offset = 0; offset < 8; ++offset)
      for (char around : {'\0', 'x', '\xff'}) {
        std::string buffer(offset, around);
        buffer += text;
        buffer.append(8, around);
        std::string_view placed(buffer.data() + offset, length);
        EXPECT_EQ(Atom(placed).index(), atom.index())
            << "length " << length << " at " << offset;
      }
  }
}

// Atoms are numbered as they are made; made here in the reverse of byte
// order, a comparison by number would get every pair backwards.
TEST(Atom, OrdersByBytesNeverByNumber) {
  const std::vector<std::string> texts = {
      "zz-order",    "z-order", "\xff-order", "b-order",
      "a-order\x01", "a-order", "A-order",    std::string("a\0order", 7),
      "a",           ""};
  std::vector<Atom> atoms;
  for (const std::string& text : texts) atoms.emplace_back(text);
  for (size_t i = 0; i < texts.size(); ++i) {
    for (size_t j = 0; j < texts.size(); ++j) {
      int expected = compareBytes(texts[i], texts[j]);
      auto order = atoms[i] <=> atoms[j];
      EXPECT_EQ(order < 0, expected < 0) << i << " " << j;
      EXPECT_EQ(order == 0, expected == 0) << i << " " << j;
      EXPECT_EQ(atoms[i] < atoms[j], expected < 0) << i << " " << j;
      // Against plain strings of every kind, from both sides.
      EXPECT_EQ((atoms[i] <=> std::string_view(texts[j])) < 0, expected < 0);
      EXPECT_EQ(atoms[i] < texts[j], expected < 0);
      EXPECT_EQ(texts[j]<atoms[i], expected> 0);
      EXPECT_EQ(atoms[i] == texts[j], expected == 0);
      EXPECT_EQ(std::string_view(texts[j]) == atoms[i], expected == 0);
      EXPECT_EQ(atoms[i] != texts[j].c_str(),
                compareBytes(texts[i], texts[j].c_str()) != 0);
    }
  }
  std::vector<Atom> sorted = atoms;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> expected = texts;
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(sorted.size(), expected.size());
  for (size_t i = 0; i < sorted.size(); ++i)
    EXPECT_EQ(sorted[i].view(), expected[i]) << i;
}

TEST(Atom, ViewsStayValidAndNumbersStayDenseAsTheTableGrows) {
  std::vector<Atom> first;
  std::vector<std::string_view> views;
  for (int i = 0; i < 100; ++i) {
    first.emplace_back("early-" + std::to_string(i));
    views.push_back(first.back().view());
  }
  // Enough to grow every shard's table many times and to need new blocks
  // of numbers.
  size_t before = Atom::count();
  constexpr int kMore = 200000;
  std::vector<Atom> more;
  for (int i = 0; i < kMore; ++i) {
    more.emplace_back("later-" + std::to_string(i));
    more.emplace_back("later-" + std::to_string(i / 2));  // half are repeats
  }
  EXPECT_EQ(Atom::count(), before + kMore);
  std::vector<bool> seen(Atom::count());
  for (int i = 0; i < kMore; ++i) {
    Atom atom = more[2 * i];
    ASSERT_LT(atom.index(), Atom::count());
    EXPECT_GE(atom.index(), before);
    EXPECT_FALSE(seen[atom.index()]);
    seen[atom.index()] = true;
    EXPECT_EQ(atom.view(), "later-" + std::to_string(i));
  }
  for (int i = 0; i < 100; ++i) {
    std::string text = "early-" + std::to_string(i);
    EXPECT_EQ(views[i], text);
    EXPECT_EQ(first[i].view().data(), views[i].data());
    EXPECT_EQ(Atom(text).index(), first[i].index());
  }
  std::unordered_set<Atom> set(more.begin(), more.end());
  EXPECT_EQ(set.size(), size_t{kMore});
  EXPECT_EQ(set.count(Atom("later-7")), 1u);
  EXPECT_EQ(set.count(Atom("later-x")), 0u);
}

// Every thread makes the same strings, each in its own order, and strings
// of its own; all must agree on one atom per string.
TEST(Atom, ThreadsMakingAtomsAtOnceAgree) {
  constexpr int kThreads = 16, kShared = 20000, kOwn = 5000;
  std::vector<std::vector<Atom>> shared(kThreads), own(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &shared, &own] {
      shared[t].resize(kShared);
      for (int k = 0; k < kShared; ++k) {
        // A different walk through the shared strings for every thread.
        int i = (k * 7919 + t * 1543) % kShared;
        shared[t][i] = "shared-" + std::to_string(i);
        if (k < kOwn)
          own[t].emplace_back("own-" + std::to_string(t) + "-" +
                              std::to_string(k));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<uint32_t> indices;
  for (int i = 0; i < kShared; ++i) {
    EXPECT_EQ(shared[0][i].view(), "shared-" + std::to_string(i));
    for (int t = 1; t < kThreads; ++t)
      ASSERT_EQ(shared[t][i].index(), shared[0][i].index()) << t << " " << i;
    indices.insert(shared[0][i].index());
  }
  for (int t = 0; t < kThreads; ++t) {
    for (int k = 0; k < kOwn; ++k) {
      ASSERT_EQ(own[t][k].view(),
                "own-" + std::to_string(t) + "-" + std::to_string(k));
      indices.insert(own[t][k].index());
    }
  }
  EXPECT_EQ(indices.size(), size_t{kShared} + size_t{kThreads} * kOwn);
  for (uint32_t index : indices) EXPECT_LT(index, Atom::count());
}

// makeMany must give what one Atom at a time gives, for either use: for
// strings made before, for strings it makes itself (twice in one call too),
// for the empty string and for a string that shares its hash with another.
TEST(Atom, MakingManyAtOnceAgreesWithOneAtATime) {
  // Two strings of one 32-bit hash: among this many, one pair is as good
  // as certain, and the strings are the same in every run.
  std::map<size_t, std::string> byHash;
  std::string first, second;
  for (int i = 0; first.empty() && i < 600000; ++i) {
    std::string text = "collide-" + std::to_string(i);
    auto [at, added] = byHash.emplace(Atom(text).hash(), text);
    if (!added) {
      first = at->second;
      second = text;
    }
  }
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(Atom(first).hash(), Atom(second).hash());

  for (AtomUse use : {AtomUse::often, AtomUse::seldom}) {
    // New strings of its own for each use.
    std::string tag = use == AtomUse::often ? "often" : "seldom";
    SCOPED_TRACE(tag);
    Atom before = "many-made-before-" + tag;
    const std::vector<std::string> texts = {"many-made-before-" + tag,
                                            "many-new-1-" + tag,
                                            "",
                                            "many-new-1-" + tag,
                                            second,
                                            first,
                                            "many-new-2-" + tag,
                                            "many-made-before-" + tag,
                                            std::string("n\0ul", 4) + tag,
                                            second,
                                            ""};
    // Longer than one group of lookups, and not a multiple of it.
    std::vector<std::string> all;
    for (int round = 0; round < 5; ++round)
      for (const std::string& text : texts) all.push_back(text);
    for (int i = 0; i < 40; ++i)
      all.push_back("many-run-" + tag + std::to_string(i % 23));
    std::vector<std::string_view> views(all.begin(), all.end());
    std::vector<Atom> atoms(views.size(), Atom("placeholder"));
    Atom::makeMany(views, atoms, use);
    for (size_t i = 0; i < all.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(atoms[i].view(), all[i]);
      EXPECT_EQ(atoms[i].index(), Atom(all[i]).index());
      EXPECT_EQ(atoms[i].empty(), all[i].empty());
    }
    EXPECT_EQ(atoms[0].index(), before.index());
    EXPECT_NE(Atom(first).index(), Atom(second).index());
  }
}

// Threads making the same strings in batches of either use and one at a
// time, each in its own order, must agree on one atom per string.
TEST(Atom, ThreadsMakingManyAtOnceAgreeWithEachOther) {
  constexpr int kThreads = 12, kShared = 30000;
  std::vector<std::vector<Atom>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &made] {
      std::vector<std::string> texts;
      std::vector<int> which;
      for (int k = 0; k < kShared; ++k) {
        int i = (k * 7919 + t * 2713) % kShared;
        texts.push_back("batch-shared-" + std::to_string(i));
        which.push_back(i);
      }
      made[t].resize(kShared);
      std::vector<Atom> atoms(texts.size());
      if (t % 3 == 0) {
        for (size_t k = 0; k < texts.size(); ++k) atoms[k] = texts[k];
      } else {
        // Batches of uneven lengths.
        std::vector<std::string_view> views(texts.begin(), texts.end());
        size_t step = 1 + static_cast<size_t>(t) * 7;
        for (size_t from = 0; from < views.size(); from += step) {
          size_t count = std::min(step, views.size() - from);
          Atom::makeMany(std::span(views).subspan(from, count),
                         std::span(atoms).subspan(from, count),
                         t % 3 == 1 ? AtomUse::often : AtomUse::seldom);
        }
      }
      for (size_t k = 0; k < texts.size(); ++k) made[t][which[k]] = atoms[k];
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<uint32_t> indices;
  for (int i = 0; i < kShared; ++i) {
    ASSERT_EQ(made[0][i].view(), "batch-shared-" + std::to_string(i));
    for (int t = 1; t < kThreads; ++t)
      ASSERT_EQ(made[t][i].index(), made[0][i].index()) << t << " " << i;
    indices.insert(made[0][i].index());
  }
  EXPECT_EQ(indices.size(), size_t{kShared});
}

// Atoms already made are found without the shard's lock while other
// threads make so many new ones that every shard's table grows many times
// over: a lookup must never miss an atom that exists nor read a table that
// went away, whether it looks up one string or many at once.
TEST(Atom, AtomsMadeBeforeAreFoundWhileTheTableGrows) {
  constexpr int kKnown = 2000, kReaders = 4, kWriters = 4, kNew = 40000;
  std::vector<std::string> known;
  std::vector<uint32_t> indices;
  for (int i = 0; i < kKnown; ++i) {
    known.push_back("known-before-" + std::to_string(i));
    indices.push_back(Atom(known.back()).index());
  }
  std::vector<std::string_view> views(known.begin(), known.end());
  std::atomic<int> writing{kWriters};
  std::vector<int> wrong(kReaders, 0), rounds(kReaders, 0);
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w)
    threads.emplace_back([w, &writing] {
      for (int k = 0; k < kNew; ++k)
        Atom("grown-" + std::to_string(w) + "-" + std::to_string(k));
      writing.fetch_sub(1);
    });
  for (int r = 0; r < kReaders; ++r)
    threads.emplace_back([r, &views, &indices, &writing, &wrong, &rounds] {
      std::vector<Atom> atoms(views.size());
      // At least a few rounds, however soon the writers end.
      for (int round = 0; round < 3 || writing.load() > 0; ++round) {
        if (r % 2 == 0) {
          Atom::makeMany(views, atoms);
        } else {
          for (size_t i = 0; i < views.size(); ++i) atoms[i] = views[i];
        }
        for (size_t i = 0; i < views.size(); ++i)
          if (atoms[i].index() != indices[i] || atoms[i].view() != views[i])
            ++wrong[r];
        ++rounds[r];
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (int r = 0; r < kReaders; ++r) {
    EXPECT_EQ(wrong[r], 0) << "reader " << r;
    EXPECT_GE(rounds[r], 3);
  }
  // What the writers made is there too, each string once.
  for (int w = 0; w < kWriters; ++w)
    for (int k = 0; k < kNew; k += 997) {
      std::string text = "grown-" + std::to_string(w) + "-" + std::to_string(k);
      Atom again = text;
      EXPECT_EQ(again.view(), text);
      EXPECT_EQ(Atom(again.view()).index(), again.index());
    }
}

}  // namespace
}  // namespace vetkar
