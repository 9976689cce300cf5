#include "lint/lint_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/error.h"
#include "store/store.h"
#include "store/testing.h"

namespace vetkar {
namespace {

using LintRunTest = testing::DataDirTest;

// After the clean-up the report and the suggestions describe the cleaned
// data: they must be what a later run finds in the directory it left, with
// entities gone from between others and relations gone from the list.
TEST_F(LintRunTest, ReportAfterTheCleanUpIsTheReportOfTheCleanedDirectory) {
  struct Case {
    std::string name;
    std::string relations;
  };
  const std::vector<Case> cases = {
      {"sorted",
       "a\tpart-of\tc\n"
       "a\tpart-of\td\n"
       "a\trelates-to\tb\tkept note\n"
       "a\tuses\tb\n"
       "c\tpart-of\td\n"
       "e\tdepends-on\tghost\n"
       "g\tuses\tt2\n"},
      {"unsorted, with a twin",
       "g\tuses\tt2\n"
       "a\tuses\tb\n"
       "c\tpart-of\td\n"
       "a\trelates-to\tb\tkept note\n"
       "e\tdepends-on\tghost\n"
       "a\tpart-of\tc\n"
       "a\tpart-of\td\n"
       "a\tuses\tb\n"},
      // Nothing for the passes to drop, so relations.tsv is not saved and
      // its duplicates are still there to report.
      {"sorted twins, kept",
       "a\tuses\tb\n"
       "a\tuses\tb\n"
       "c\tpart-of\td\n"
       "g\tuses\tt2\n"},
      {"unsorted twins, kept",
       "g\tuses\tt2\n"
       "a\tuses\tb\n"
       "c\tpart-of\td\n"
       "a\tuses\tb\n"},
  };
  auto entity = [&](const std::string& id, const std::string& redirect) {
    write("entities/" + id + ".md",
          "---\nid: " + id + "\ntype: concept\nlabel: " +
              (id == "f"   ? std::string("Same Name")
               : id == "h" ? "same-name"
                           : id) +
              (redirect.empty() ? "" : "\nredirect: " + redirect) + "\n---\n");
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_ / "entities");
    std::filesystem::create_directories(dir_ / "entities");
    for (const char* id : {"a", "b", "c", "d", "e", "f", "g", "h"})
      entity(id, "");
    // Between the others in file order: t1 and t0 go, t2 is still named.
    entity("c1", "t1");
    entity("t0", "b");
    entity("t1", "t0");
    entity("t2", "g");
    write("relations.tsv", c.relations);

    Store store = loadStore(dir());
    LintRun cleaned = runLint(store, true, true);
    ASSERT_FALSE(cleaned.changes.empty()) << c.name;
    Store after = loadStore(dir());
    LintRun again = runLint(after, false, true);
    EXPECT_EQ(cleaned.report.text, again.report.text) << c.name;
    EXPECT_EQ(cleaned.suggestions, again.suggestions) << c.name;
    EXPECT_NE(cleaned.report.text.find("orphan entity: f"), std::string::npos)
        << c.name << "\n"
        << cleaned.report.text;
    EXPECT_EQ(cleaned.report.text.find("duplicate relation: a uses b") !=
                  std::string::npos,
              c.name.ends_with("kept"))
        << c.name << "\n"
        << cleaned.report.text;
  }
}

// The report is made while the clean-up's files take their places: when
// that fails, the run must raise and leave every file as it was.
TEST_F(LintRunTest, AFailedCommitRaisesAndChangesNoFile) {
  for (const char* id : {"a", "b"})
    write("entities/" + std::string(id) + ".md",
          "---\nid: " + std::string(id) + "\ntype: concept\n---\n");
  const std::string tombstone =
      "---\nid: t0\ntype: concept\nredirect: b\n---\n";
  write("entities/t0.md", tombstone);
  const std::string relations = "a\trelates-to\tb\na\tuses\tb\n";
  write("relations.tsv", relations);
  // The tombstone cannot be moved aside for its deletion.
  std::filesystem::create_directories(dir_ / "entities/t0.md.old/inside");
  Store store = loadStore(dir());
  EXPECT_THROW(runLint(store, true, false), IoError);
  EXPECT_EQ(read(dir_ / "relations.tsv"), relations);
  EXPECT_EQ(read(dir_ / "entities/t0.md"), tombstone);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "relations.tsv.tmp"));

  // Once the way is clear the same run goes through.
  std::filesystem::remove_all(dir_ / "entities/t0.md.old");
  Store again = loadStore(dir());
  LintRun run = runLint(again, true, false);
  EXPECT_EQ(run.changes.size(), 2u) << formatLintRun(run);
  EXPECT_EQ(read(dir_ / "relations.tsv"), "a\tuses\tb\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "entities/t0.md"));
}

}  // namespace
}  // namespace vetkar
