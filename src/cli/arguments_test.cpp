/*
 * Checks the argument parsers by calling them with literal word lists and comparing either the
 * parsed values or the message raised. The rm, list and lint tests take their usage line from the
 * command table but spell out the expected text, so rewording one of those rows fails here too.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include "cli/commands.h"
#include "core/testing.h"
#include "core/text.h"

namespace vetkar {
namespace {

TEST(Arguments, MaxDepthAccepted) {
  struct Case {
    const char* text;
    int64_t value;
  } cases[] = {
      {"4", 4},
      {"07", 7},
      {"1_0", 10},
      {"1_", 1},
      {"+3", 3},
      {"-2", -2},
      {"0", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"1_000_000", 1000000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parseMaxDepth(c.text), c.value) << c.text;
}

// The refusals come from different checks: "+" has no digit, "1__0" has an underscore that does
// not follow a digit, and "9223372036854775808" fits while it is accumulated as a negative number
// but not once the sign is turned.
TEST(Arguments, MaxDepthRefused) {
  for (const char* text :
       {"", "+", "-", "1__0", "_1", "1 ", " 1", "0x10", "1.0", "+-1",
        "9223372036854775808", "-9223372036854775809", "-_1"}) {
    EXPECT_EQ(testing::raisedMessage([&] { parseMaxDepth(text); }),
              std::string("maxdepth must be an integer: ") + text);
  }
}

TEST(Arguments, RmTakesOneIdAndCascadeAnywhere) {
  std::string_view usage = findCommand("rm")->usage;
  RmArguments a =
      parseRmArguments({"rm", "--cascade", "x", "--cascade"}, usage);
  EXPECT_EQ(a.id, "x");
  EXPECT_TRUE(a.cascade);
  EXPECT_FALSE(parseRmArguments({"rm", "x"}, usage).cascade);
  // No id, two ids, and no arguments at all: each leaves a word count other than one once the flag
  // is taken out.
  for (std::vector<std::string> bad :
       {std::vector<std::string>{"rm", "--cascade"}, {"rm", "a", "b"}, {"rm"}})
    EXPECT_EQ(testing::raisedMessage([&] { parseRmArguments(bad, usage); }),
              "usage: vetkar rm <id> [--cascade]");
}

TEST(Arguments, ListTakesATypeAndAllAnywhere) {
  std::string_view usage = findCommand("list")->usage;
  struct Case {
    std::vector<std::string> arguments;
    std::string type;
    bool all;
  } cases[] = {
      {{"list"}, "", false},
      {{"list", "person"}, "person", false},
      {{"list", "--all"}, "", true},
      {{"list", "--all", "person", "--all"}, "person", true},
  };
  for (const Case& c : cases) {
    ListOptions options = parseListArguments(c.arguments, usage);
    EXPECT_EQ(options.type, c.type) << join(c.arguments, " ");
    EXPECT_EQ(options.all, c.all) << join(c.arguments, " ");
  }
  // Taking out the flag leaves person and project, one word more than the single type allowed.
  EXPECT_EQ(testing::raisedMessage([&] {
              parseListArguments({"list", "person", "--all", "project"}, usage);
            }),
            "usage: vetkar list [type] [--all]");
}

TEST(Arguments, LintAcceptsOnlyItsOptions) {
  std::string_view usage = findCommand("lint")->usage;
  LintArguments a =
      parseLintArguments({"lint", "--suggest", "--clean", "--suggest"}, usage);
  EXPECT_TRUE(a.clean);
  EXPECT_TRUE(a.suggest);
  EXPECT_EQ(testing::raisedMessage([&] {
              parseLintArguments({"lint", "--fix"}, usage);
            }),
            "usage: vetkar lint [--clean] [--suggest]");
}

TEST(Arguments, RequireArgsCountsAfterTheCommandWord) {
  EXPECT_EQ(testing::raisedMessage([&] {
              requireArgs({"who", "owns"}, 2, "who <verb> <id>");
            }),
            "usage: vetkar who <verb> <id>");
  // Four elements exceed the three required, so nothing is raised, and raisedMessage reports that
  // with this fixed text.
  EXPECT_EQ(testing::raisedMessage([&] {
              requireArgs({"who", "owns", "x", "y"}, 2, "u");
            }),
            "(no failure)");
  EXPECT_EQ(joinArguments({"new", "a", "b", "c d"}, 2), "b c d");
  // Position 2 lies past the end, which yields an empty string rather than a failure.
  EXPECT_EQ(joinArguments({"new", "a"}, 2), "");
}

}  // namespace
}  // namespace vetkar
