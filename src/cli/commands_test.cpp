/*
 * Holds the rows of commandTable() against the help texts and lookups built from them, so a newly
 * added row is checked without touching these tests. The help list is laid out again by hand here,
 * which ties the test to the column width used by helpText(). The last two tests instead pass
 * fixed words to similarCommands and needsExclusiveLock, and rely on the commands they name being
 * in the table.
 */
#include "cli/commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cli/help.h"
#include "core/text.h"

namespace vetkar {
namespace {

// The words of a usage after the command name that must be given: every
// <placeholder> (which may hold spaces) and every literal word, but nothing
// in [brackets].
size_t requiredWords(std::string_view usage) {
  // A usage without a space makes find return npos, which ends the loop at once with 0. In "x <a
  // b> [c] d", <a b> counts once, [c] is skipped whole and d counts, giving 2.
  size_t count = 0;
  size_t i = usage.find(' ');
  while (i < usage.size()) {
    char c = usage[i];
    if (c == ' ') {
      ++i;
      continue;
    }
    if (c == '[' || c == '<') {
      if (c == '<') ++count;
      size_t end = usage.find(c == '[' ? ']' : '>', i);
      i = end == std::string_view::npos ? usage.size() : end + 1;
    } else {
      ++count;
      i = usage.find(' ', i);
    }
  }
  return count;
}

TEST(CommandTable, RowsAgreeWithTheirUsage) {
  std::set<std::string_view> names;
  for (const CommandRow& row : commandTable()) {
    EXPECT_TRUE(names.insert(row.name).second) << "two rows: " << row.name;
    EXPECT_TRUE(row.usage == row.name ||
                startsWith(row.usage, std::string(row.name) + " "))
        << row.usage;
    EXPECT_EQ(row.needed, requiredWords(row.usage)) << row.usage;
    EXPECT_NE(row.handler, nullptr) << row.name;
    // Compares addresses, so the loop must bind rows by reference and findCommand must return the
    // table's own element.
    EXPECT_EQ(findCommand(row.name), &row);
  }
  EXPECT_EQ(findCommand("Rel"), nullptr);
  EXPECT_EQ(findCommand(""), nullptr);
}

TEST(CommandTable, HelpListsEveryRowWithASummaryInOrder) {
  std::string help(helpText());
  size_t previous = 0;
  for (const CommandRow& row : commandTable()) {
    if (row.summary.empty()) continue;
    std::string left = "  " + std::string(row.usage);
    // Two spaces of indent and at least one before the summary leave a listed usage 29 bytes; a
    // longer one is cut or loses its gap here and no longer matches the help.
    left.resize(32, ' ');
    std::string expected = "\n" + left;
    for (std::string_view line : splitLines(row.summary)) {
      expected += line;
      expected += "\n";
      expected += std::string(32, ' ');
    }
    // Drops the indent that the loop added for a line after the last one.
    expected.resize(expected.size() - 32);
    size_t at = help.find(expected);
    ASSERT_NE(at, std::string::npos) << row.name;
    EXPECT_GT(at, previous) << row.name << " out of order";
    previous = at;
  }
  EXPECT_TRUE(endsWith(help, "\n  --help, --version\n"));
}

TEST(CommandTable, HelpLinesAreSpacesOnlyWithNoTrailingSpace) {
  std::vector<std::string_view> lines = splitLines(helpText());
  // Text ending in a line feed splits into a final empty piece. The assertion stops the test
  // before pop_back could discard a real line.
  ASSERT_EQ(lines.back(), "");
  lines.pop_back();
  for (std::string_view line : lines) {
    EXPECT_EQ(line.find('\t'), std::string_view::npos) << line;
    EXPECT_FALSE(endsWith(line, " ")) << line;
  }
}

// Every command's own help: its usage first, then lines that fit a
// terminal, and an exit status.
TEST(CommandTable, EveryRowHasItsOwnHelp) {
  for (const CommandRow& row : commandTable()) {
    EXPECT_FALSE(row.details.empty()) << row.name;
    std::string text = commandHelpText(row);
    EXPECT_TRUE(startsWith(text, "usage: vetkar " + std::string(row.usage) +
                                     "\n\n" +
                                     std::string(splitLines(row.details)[0])))
        << text;
    std::vector<std::string_view> lines = splitLines(text);
    EXPECT_TRUE(startsWith(lines.back(), "exit status: ")) << text;
    for (std::string_view line : lines) {
      // The usage line is measured too: "usage: vetkar " takes 14 bytes, which leaves 62 for the
      // usage itself.
      EXPECT_LE(line.size(), 76u) << row.name << ": " << line;
      EXPECT_EQ(line.find('\t'), std::string_view::npos) << line;
      EXPECT_FALSE(endsWith(line, " ")) << row.name << ": " << line;
    }
  }
}

TEST(CommandTable, SimilarCommandsAreOneOrTwoEditsAway) {
  // Only the closest rows count: "lnk" is two edits from lint but one from link, so link stands
  // alone.
  struct Case {
    const char* word;
    std::vector<std::string_view> similar;
  } cases[] = {
      {"lnk", {"link"}},    // a byte left out
      {"liink", {"link"}},  // one too many
      {"lnik", {"link"}},   // two neighbours swapped
      {"mrege", {"merge"}},
      {"lit", {"list", "lint"}},  // two at the same distance, table order
      {"lin", {"link", "lint"}},
      {"shwo", {"show"}},
      {"fnd", {"find"}},
      {"rn", {"rm"}},
      {"ab", {}},  // two edits, but only two bytes: no guess
      {"x", {}},
      {"", {}},
      {"frobnicate", {}},
      {"Link", {"link"}},
      {"unlnik", {"unlink"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(similarCommands(c.word), c.similar) << c.word;
}

TEST(CommandTable, ExclusiveLockOnlyForWrites) {
  // The "--clean" flag matters only to a row with Access::writesWithClean: lint takes the
  // exclusive lock with it, while find stays shared.
  struct Case {
    std::vector<std::string> arguments;
    bool exclusive;
  } cases[] = {
      {{"new", "a", "person"}, true},
      {{"rm", "a", "--cascade"}, true},
      {{"rel", "a"}, false},
      {{"find", "--clean"}, false},
      {{"lint"}, false},
      {{"lint", "--suggest"}, false},
      {{"lint", "--suggest", "--clean"}, true},
      {{"help"}, false},
      {{"body", "a"}, true},
      {{"show", "a"}, false},
      {{"list", "--all"}, false},
  };
  for (const Case& c : cases) {
    const CommandRow* row = findCommand(c.arguments[0]);
    ASSERT_NE(row, nullptr) << c.arguments[0];
    EXPECT_EQ(needsExclusiveLock(*row, c.arguments), c.exclusive)
        << join(c.arguments, " ");
  }
}

}  // namespace
}  // namespace vetkar
