/*
 * Checks the schema parser from its small helpers up to whole documents. The helper tests fix what
 * counts as a slug and as a keyed cell. The default schema is parsed, written out as declaration
 * lines and parsed again, and the other tests feed in short texts and compare the exact messages,
 * including their order and line numbers.
 */
#include "store/schema.h"

#include <gtest/gtest.h>

namespace vetkar {
namespace {

TEST(Schema, SlugRule) {
  for (const char* good : {"a", "a-1", "part-of", "x9"})
    EXPECT_TRUE(isSlug(good)) << good;
  // Covers empty text, a dash at the start, at the end and doubled, then characters outside the
  // permitted set.
  for (const char* bad : {"", "-a", "a-", "a--b", "Foo", "a_b", "a b", "é"})
    EXPECT_FALSE(isSlug(bad)) << bad;
}

TEST(Schema, FieldValueNeedsKeyDirectlyBeforeColon) {
  EXPECT_EQ(fieldValue("inverse:  contains ", "inverse"), "contains");
  // An empty value is still a value: the result is an empty view, not nullopt.
  EXPECT_EQ(fieldValue("to:", "to"), "");
  EXPECT_FALSE(fieldValue("inverse : x", "inverse"));
  EXPECT_FALSE(fieldValue("Inverse: x", "inverse"));
}

// The declarations as the lines parseSchema reads, one per type and verb.
std::string declarationLines(const Schema& schema) {
  auto described = [](const std::string& description) {
    return description.empty() ? std::string() : " | " + description;
  };
  std::string text;
  for (const TypeDecl& type : schema.types)
    text += "- type: " + type.name + described(type.description) + "\n";
  // An empty inverse is written as "-", which parseVerbCells reads back as empty.
  for (const VerbDecl& verb : schema.verbs)
    text += "- verb: " + verb.name +
            " | inverse: " + (verb.inverse.empty() ? "-" : verb.inverse) +
            " | symmetric: " + (verb.symmetric ? "yes" : "no") +
            " | from: " + verb.from + " | to: " + verb.to +
            described(verb.description) + "\n";
  return text;
}

TEST(Schema, DefaultSchemaParsesCleanly) {
  Schema schema = parseSchema(defaultSchema());
  EXPECT_TRUE(schema.schemaErrors.empty());
  ASSERT_EQ(schema.types.size(), 5u);
  EXPECT_EQ(schema.types[2].name, "project");
  EXPECT_EQ(schema.types[2].description,
            "A code repository or project; aliases hold its git URLs");
  // ASSERT rather than EXPECT: the test must stop here if verbs are missing, since index 7 is read
  // below.
  ASSERT_EQ(schema.verbs.size(), 8u);
  const VerbDecl& relatesTo = schema.verbs[0];
  EXPECT_TRUE(relatesTo.symmetric);
  EXPECT_EQ(relatesTo.inverse, "");
  const VerbDecl& owns = schema.verbs[7];
  EXPECT_EQ(owns.name, "owns");
  EXPECT_EQ(owns.inverse, "owned-by");
  EXPECT_EQ(owns.from, "person");
  EXPECT_EQ(owns.to, "any");
  EXPECT_FALSE(owns.symmetric);

  // Written out as declarations, it reads back the same.
  std::string lines = declarationLines(schema);
  Schema again = parseSchema(lines);
  EXPECT_TRUE(again.schemaErrors.empty());
  // Comparing the two texts compares every name, field and description at once, and their order.
  EXPECT_EQ(declarationLines(again), lines);
}

TEST(Schema, LinesAndTheirProblems) {
  Schema schema = parseSchema(
      "  - type: person\n"    // 1
      "- type: Person | x\n"  // 2
      "- type:  | x\n"        // 3
      "- verb: knows | inverse: known-by | symmetric: no | from: "
      "person | to: person\n"  // 4
      "- verb: likes | symmetric: no | inverse: liked-by | from: any | "
      "to: any\n"  // 5
      "\r"         // 6
      "- verb: near | inverse: near-of | symmetric: yes | from: any | "
      "to: any | x |  y \n"  // 7
      "- verb: a | inverse: - | symmetric: Yes | from: any | to: "
      "any\r\n"          // 8
      "-type: prose\n"   // 9
      "* verb: prose\n"  // 10
      "- Type: prose\n"  // 11
      "- verb: b | inverse: known-by | symmetric: no | from: | to: "
      "any\n");  // 12
  ASSERT_EQ(schema.types.size(), 1u);
  EXPECT_EQ(schema.types[0].name, "person");
  EXPECT_EQ(schema.types[0].description, "");
  ASSERT_EQ(schema.verbs.size(), 3u);
  EXPECT_EQ(schema.verbs[0].name, "knows");
  EXPECT_EQ(schema.verbs[0].description, "");
  EXPECT_EQ(schema.verbs[1].name, "near");
  EXPECT_TRUE(schema.verbs[1].symmetric);
  // near-of was given but dropped, because the verb is symmetric.
  EXPECT_EQ(schema.verbs[1].inverse, "");
  EXPECT_EQ(schema.verbs[1].description, "x | y");
  EXPECT_EQ(schema.verbs[2].from, "");
  // Malformed lines come first, in file order and quoted trimmed. The repeated name follows,
  // because names are checked only after the last line; known-by is the inverse of both knows and
  // b.
  std::vector<LineProblem> expected = {
      {2, "schema.md:2: malformed type line: - type: Person | x"},
      {3, "schema.md:3: malformed type line: - type:  | x"},
      {5,
       "schema.md:5: malformed verb line: - verb: likes | symmetric: no | "
       "inverse: liked-by | from: any | to: any"},
      {8,
       "schema.md:8: malformed verb line: - verb: a | inverse: - | symmetric: "
       "Yes | from: any | to: any"},
      {0, "schema.md: verb name used twice: known-by"},
  };
  EXPECT_EQ(schema.schemaErrors, expected);
}

// The names are noted in the order x, y, y, x: the third and fourth are repeats, so y is reported
// before x.
TEST(Schema, NameUsedThreeTimesIsReportedTwice) {
  Schema schema = parseSchema(
      "- verb: x | inverse: y | symmetric: no | from: any | to: any\n"
      "- verb: y | inverse: - | symmetric: no | from: any | to: any\n"
      "- verb: x | inverse: - | symmetric: yes | from: any | to: any\n");
  // A repeated name is only reported; its verb stays in the schema.
  EXPECT_EQ(schema.verbs.size(), 3u);
  EXPECT_EQ(
      schema.schemaErrors,
      (std::vector<LineProblem>{{0, "schema.md: verb name used twice: y"},
                                {0, "schema.md: verb name used twice: x"}}));
}

}  // namespace
}  // namespace vetkar
