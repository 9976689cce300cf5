/*
 * Checks how the data directory is picked out of the command line and how failures read. The
 * environment's value is handed to takeDirOption as a plain argument, so no test depends on the
 * variables of the process running it. Expected failures go through testing::raisedMessage, which
 * gives the message as a string to compare.
 */
#include "cli/front_end.h"

#include <gtest/gtest.h>

#include "core/testing.h"

namespace vetkar {
namespace {

TEST(FrontEnd, DirOptionAnywhereAndTheLastOneWins) {
  // An option replaces the environment's value even when its path is empty, and near spellings
  // such as "--dirx" or "-dir=b" stay among the arguments.
  struct Case {
    std::vector<std::string> words;
    std::string environment;
    std::string dir;
    std::vector<std::string> arguments;
  } cases[] = {
      {{"rel", "x"}, "env", "env", {"rel", "x"}},
      {{"--dir", "a", "rel", "x"}, "env", "a", {"rel", "x"}},
      {{"rel", "x", "--dir", "a"}, "", "a", {"rel", "x"}},
      {{"rel", "--dir=a", "x"}, "env", "a", {"rel", "x"}},
      {{"--dir", "a", "--dir=b", "rel"}, "", "b", {"rel"}},
      {{"--dir=b", "rel", "--dir", "a"}, "", "a", {"rel"}},
      {{"--dir=", "rel"}, "env", "", {"rel"}},
      {{"--dir", "--dir", "rel"}, "", "--dir", {"rel"}},
      {{"--dir", "-odd", "init"}, "", "-odd", {"init"}},
      {{"--dirx", "--DIR", "a", "-dir=b"},
       "",
       "",
       {"--dirx", "--DIR", "a", "-dir=b"}},
      {{}, "env", "env", {}},
  };
  for (const Case& c : cases) {
    CommandLine line = takeDirOption(c.words, c.environment);
    EXPECT_EQ(line.dir, c.dir) << ::testing::PrintToString(c.words);
    EXPECT_EQ(line.arguments, c.arguments) << ::testing::PrintToString(c.words);
  }
}

TEST(FrontEnd, DirOptionLastNeedsAPath) {
  // Neither an earlier complete "--dir a" nor the environment's value makes up for a missing path.
  // The first element spells out its type because the loop cannot deduce one from nested braces
  // alone.
  for (std::vector<std::string> words : {std::vector<std::string>{"--dir"},
                                         {"--help", "--dir"},
                                         {"--dir", "a", "rel", "--dir"}})
    EXPECT_EQ(testing::raisedMessage([&] { takeDirOption(words, "env"); }),
              "--dir needs a path")
        << ::testing::PrintToString(words);
}

TEST(FrontEnd, MessagesBothProgramsShow) {
  EXPECT_EQ(testing::raisedMessage([] { requireDirGiven(""); }),
            "no data dir: pass --dir <path> or set VETKAR_DIR");
  EXPECT_EQ(testing::raisedMessage([] { requireDirGiven("mem"); }),
            "(no failure)");
  EXPECT_EQ(errorLine("unknown id: x"), "vetkar: error: unknown id: x");
}

}  // namespace
}  // namespace vetkar
