#include "lint/report.h"

#include <gtest/gtest.h>

#include "store/store.h"
#include "store/testing.h"

namespace vetkar {
namespace {

using LintReportTest = testing::DataDirTest;

// Agents act on a finding by opening its file at its line, so the number
// must be the line of that file, and absent for a finding about no one line.
TEST_F(LintReportTest, FindingsCarryTheLineTheyAreAbout) {
  write("schema.md", std::string(defaultSchema()) + "- verb: broken\n");
  write("relations.tsv",
        "a\trelates-to\tb\n<<<<<<< ours\nline 7: not a relation\n");
  write("entities/a.md", "---\nid: a\ntype: person\nlabel: A\n---\n");
  write("entities/b.md", "---\nid: b\ntype: person\nlabel: B\n---\n");
  write("entities/c.md", "no front matter\n");
  LintReport report = lintReport(loadStore(dir()));

  struct Expected {
    std::string file;
    size_t line;
  };
  std::vector<Expected> expected;
  for (const LintFinding& finding : report.errorFindings)
    expected.push_back({finding.file, finding.line});
  ASSERT_EQ(expected.size(), 4u) << report.text;
  size_t schemaLines = 0;
  for (char c : defaultSchema()) schemaLines += c == '\n';
  EXPECT_EQ(expected[0].file, "schema.md");
  EXPECT_EQ(expected[0].line, schemaLines + 1);
  EXPECT_EQ(expected[1].file, "");  // the entity error names its own file
  EXPECT_EQ(expected[1].line, 0u);
  EXPECT_EQ(expected[2].file, "relations.tsv");
  EXPECT_EQ(expected[2].line, 2u);
  // A line whose own text starts like a number is still numbered by place.
  EXPECT_EQ(expected[3].line, 3u);
  for (const LintFinding& finding : report.warningFindings)
    EXPECT_EQ(finding.line, 0u) << finding.text;
}

}  // namespace
}  // namespace vetkar
