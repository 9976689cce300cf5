#include "store/relation_lines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "store/relations_file.h"

namespace vetkar {
namespace {

std::vector<Relation> manyRelations(int count) {
  std::vector<Relation> relations;
  for (int i = 0; i < count; ++i)
    relations.push_back({"s" + std::to_string(i / 3), i % 2 ? "uses" : "owns",
                         "o" + std::to_string(i),
                         i % 4 == 0 ? "note " + std::to_string(i) : ""});
  return relations;
}

// A file in the temporary folder, named by `prefix` and the run's seed,
// holding `text`: the file a save copies its unchanged lines from.
std::filesystem::path savedFile(const std::string& prefix,
                                const std::string& text) {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      (prefix +
       std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Every field of every line, including an empty note, which drops its tab.
TEST(RelationLines, EachLineHoldsItsFieldsAndANoteOnlyWhenSet) {
  struct Case {
    Relation relation;
    std::string line;
  } cases[] = {
      {{"a", "uses", "b", ""}, "a\tuses\tb\n"},
      {{"a", "uses", "b", "why"}, "a\tuses\tb\twhy\n"},
      {{"x y", "part-of", "z", "two words"}, "x y\tpart-of\tz\ttwo words\n"},
  };
  std::vector<Relation> relations;
  std::string expected;
  for (const Case& c : cases) {
    EXPECT_EQ(formatRelations({c.relation}), c.line);
    relations.push_back(c.relation);
    expected += c.line;
  }
  EXPECT_EQ(formatRelations(relations), expected);
}

// The blocks reach the file in order whichever thread formats them, the
// same blocks on any number of threads, with more blocks than two or three
// threads hold at once, and the text reads back as the same relations,
// notes included.
TEST(RelationLines, BlocksComeInOrderOnAnyNumberOfThreads) {
  std::vector<Relation> sharedObjects;
  for (int i = 0; i < 120000; ++i)
    sharedObjects.push_back({"s" + std::to_string(i), i % 2 ? "uses" : "owns",
                             "o" + std::to_string(i % 13),
                             i % 5 == 0 ? "n" + std::to_string(i) : ""});
  struct Case {
    const char* name;
    std::vector<Relation> relations;
  } cases[] = {
      {"three a subject, a note every fourth", manyRelations(100003)},
      {"thirteen objects, a note every fifth", sharedObjects},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string expected;
    for (const Relation& r : c.relations) expected += formatRelations({r});
    auto blocksOn = [&](unsigned threads) {
      std::vector<std::string> blocks;
      writeRelationLines(
          c.relations,
          [&](std::string_view block) { blocks.emplace_back(block); }, threads);
      return blocks;
    };
    std::vector<std::string> one = blocksOn(1);
    EXPECT_GT(one.size(), 6u);
    std::string text;
    for (const std::string& block : one) {
      EXPECT_EQ(block.back(), '\n');
      text += block;
    }
    EXPECT_EQ(text, expected);
    EXPECT_EQ(parseRelations(text).relations, c.relations);
    for (unsigned threads : {2u, 3u, 5u, 16u})
      EXPECT_EQ(blocksOn(threads), one) << threads << " threads";
  }
}

// Lines copied from a file and lines formatted, interleaved, reach the
// file in order, as the same blocks on any number of threads.
TEST(RelationLines, CopiedAndFormattedLinesComeInOrderOnAnyNumberOfThreads) {
  std::vector<Relation> relations = manyRelations(100003);
  std::string text = formatRelations(relations);
  std::filesystem::path path = savedFile("vetkar-relation-lines-", text);
  platform::RandomAccessFile saved(path.string());
  // Stretches of every size, from one line to more than a block of copied
  // bytes, copied and formatted by turns.
  std::vector<LineSource> sources;
  size_t first = 0;
  uint64_t start = 0;
  for (size_t k = 0, lines = 1; first < relations.size(); ++k, lines *= 3) {
    size_t last = std::min(relations.size(), first + lines);
    uint64_t end = start;
    for (size_t i = first; i < last; ++i)
      end += formatRelations({relations[i]}).size();
    LineSource source{k % 2 == 1, first, last, start, end};
    sources.push_back(source);
    first = last;
    start = end;
  }
  ASSERT_GT(sources.size(), 8u);
  ASSERT_GT(sources[sources.size() - 2].end - sources[sources.size() - 2].start,
            uint64_t{1} << 20);
  auto blocksOn = [&](unsigned threads) {
    std::vector<std::string> blocks;
    writeRelationLines(
        relations, sources, &saved,
        [&](std::string_view block) { blocks.emplace_back(block); }, threads);
    return blocks;
  };
  std::vector<std::string> one = blocksOn(1);
  std::string written;
  for (const std::string& block : one) written += block;
  EXPECT_EQ(written, text);
  for (unsigned threads : {2u, 3u, 16u})
    EXPECT_EQ(blocksOn(threads), one) << threads << " threads";
  std::filesystem::remove(path);
}

// Stretches with lines left out and notes changed, saved again and again on
// threads that end after each save while other threads make and free
// strings: each save holds what formatting the new list writes. The Windows
// build once kept a copied stretch in a thread_local string, whose memory
// the ending threads freed while other threads were using it.
TEST(RelationLines, StretchesWithHolesSaveWholeOnThreadsThatEnd) {
  std::vector<Relation> loaded = manyRelations(3000);
  std::string text = formatRelations(loaded);
  std::filesystem::path path = savedFile("vetkar-relation-holes-", text);
  platform::RandomAccessFile saved(path.string());
  // Every seventh relation gone, every fifth one kept with another note, in
  // stretches of 100 loaded lines.
  constexpr size_t kStretch = 100;
  std::vector<Relation> now;
  std::vector<LineSource> sources;
  uint64_t start = 0;
  for (size_t first = 0; first < loaded.size(); first += kStretch) {
    LineSource source;
    source.copied = true;
    source.first = now.size();
    source.start = start;
    for (size_t i = first; i < std::min(first + kStretch, loaded.size()); ++i) {
      start += formatRelations({loaded[i]}).size();
      if (i % 7 == 3) {
        source.leftOut.push_back(i - first);
      } else {
        now.push_back(loaded[i]);
        if (i % 5 == 1) {
          now.back().note = "renoted " + std::to_string(i);
          source.formatted.push_back(i - first);
        }
      }
    }
    source.last = now.size();
    source.end = start;
    sources.push_back(source);
  }
  const std::string expected = formatRelations(now);
  std::atomic<bool> stop{false};
  auto churn = [&stop] {
    std::vector<std::string> kept;
    while (!stop.load()) {
      kept.push_back("dangling id pad-00001 in: c uses pad-00001");
      if (kept.size() > 4096) kept.clear();
    }
  };
  std::thread first(churn), second(churn);
  for (int round = 0; round < 200; ++round) {
    std::string written;
    writeRelationLines(
        now, sources, &saved, [&](std::string_view block) { written += block; },
        8);
    if (written != expected) {
      ADD_FAILURE() << "round " << round << " wrote other lines";
      break;
    }
  }
  stop = true;
  first.join();
  second.join();
  std::filesystem::remove(path);
}

// A write that fails part-way (a full disk) raises its own error and stops
// the others, on one thread and on several.
TEST(RelationLines, AFailedAppendRaisesAndStopsTheOtherThreads) {
  std::vector<Relation> relations = manyRelations(100003);
  for (unsigned threads : {1u, 2u, 3u, 16u}) {
    for (size_t failAt : {size_t{0}, size_t{3}}) {
      size_t calls = 0;
      auto append = [&](std::string_view) {
        if (calls++ == failAt) throw IoError("relations.tsv: full");
      };
      EXPECT_THROW(writeRelationLines(relations, append, threads), IoError)
          << threads << " threads, failing at block " << failAt;
      EXPECT_EQ(calls, failAt + 1) << threads << " threads";
    }
  }
}

TEST(RelationLines, NoRelationsGiveNoBlock) {
  for (unsigned threads : {1u, 4u}) {
    size_t blocks = 0;
    writeRelationLines(
        {}, [&](std::string_view) { ++blocks; }, threads);
    EXPECT_EQ(blocks, 0u);
  }
}

}  // namespace
}  // namespace vetkar
