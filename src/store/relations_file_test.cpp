#include "store/relations_file.h"

#include <gtest/gtest.h>

namespace vetkar {
namespace {

using Relations = std::vector<Relation>;

TEST(RelationsFile, ParsesFieldsAsReadAndRecordsMalformedLines) {
  ParsedRelations parsed = parseRelations(
      "a\tuses\tb\n"                 // 1
      " \t \n"                       // 2: blank, skipped
      "a\tuses\tc\t\n"               // 3: trailing tab, empty note
      "\tuses\tc\n"                  // 4: empty subject
      "x \towns\ty\t  a\tb  \r\n"    // 5
      "only\ttwo\r"                  // 6
      "s\t \to\n"                    // 7: blank verb
      "p\tq\tr");                    // 8: no final break
  EXPECT_EQ(parsed.relations,
            (Relations{{"a", "uses", "b", ""},
                       {"a", "uses", "c", ""},
                       {"x ", "owns", "y", "a b"},
                       {"p", "q", "r", ""}}));
  EXPECT_EQ(parsed.malformedLines,
            (std::vector<std::string>{"line 4: \tuses\tc", "line 6: only\ttwo",
                                      "line 7: s\t \to"}));
}

TEST(RelationsFile, NormalizeSortsStablyAndMergesNotes) {
  Relations input = {{"b", "uses", "a", ""},  {"a", "uses", "b", ""},
                     {"a", "uses", "b", "first"}, {"a", "owns", "b", "x"},
                     {"a", "uses", "b", "second"}};
  EXPECT_EQ(normalizeRelations(input),
            (Relations{{"a", "owns", "b", "x"},
                       {"a", "uses", "b", "first"},
                       {"b", "uses", "a", ""}}));
}

TEST(RelationsFile, NormalizeOfSortedPrefixWithTailMatchesFullStableSort) {
  Relations input = {{"a", "v", "1", ""}, {"c", "v", "1", "kept"},
                     {"e", "v", "1", ""}, {"d", "v", "1", ""},
                     {"c", "v", "1", "later"}, {"a", "v", "0", ""}};
  EXPECT_EQ(normalizeRelations(input),
            (Relations{{"a", "v", "0", ""}, {"a", "v", "1", ""},
                       {"c", "v", "1", "kept"}, {"d", "v", "1", ""},
                       {"e", "v", "1", ""}}));
}

TEST(RelationsFile, FormatWritesNoteColumnOnlyWhenSet) {
  EXPECT_EQ(formatRelations({{"a", "uses", "b", ""}, {"a", "uses", "c", "n"}}),
            "a\tuses\tb\na\tuses\tc\tn\n");
  EXPECT_EQ(formatRelations({}), "");
}

}  // namespace
}  // namespace vetkar
