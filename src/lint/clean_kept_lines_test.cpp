// lint --clean copies the lines of the relations it kept from the file the
// load read: what it writes must be what formatting its list writes, with
// hand-edited lines among saved ones and the file cut into many stretches.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lint/clean.h"
#include "store/kept_lines_testing.h"
#include "store/relation_lines.h"
#include "store/relations_file.h"
#include "store/store.h"

namespace vetkar {
namespace {

using testing::handEditedText;
using testing::KeptLinesTest;

// What lint --clean finds in a file: relates-to relations whose note moves
// onto the typed relation of their pair, near them and far from them, one
// without a note, one whose note moves
// onto a part-of the chain implies (and goes with it), and implied part-of
// relations, one of them noted.
const char* const kCleanable[] = {
    "n12\trelates-to\tn13\tmoves over",
    "n20\trelates-to\tn25",
    "n28\trelates-to\tn13\tfar from its typed one",
    "n3\tpart-of\tn4",
    "n3\tpart-of\tn5\timplied",
    "n3\trelates-to\tn4\tonto a kept part-of",
    "n3\trelates-to\tn5\tonto an implied one",
    "n4\tpart-of\tn5",
    "n6\tpart-of\tn7",
    "n6\tpart-of\tn8",
    "n7\tpart-of\tn8",
};

// `text` with the cleanable lines, each where its triple sorts.
std::string withCleanable(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
  }
  for (const char* line : kCleanable) lines.push_back(line);
  auto tripleOf = [](const std::string& line) {
    size_t third = line.find('\t', line.find('\t') + 1);
    size_t end = line.find_first_of("\t\r", third + 1);
    return line.substr(0, end);
  };
  std::stable_sort(lines.begin(), lines.end(),
                   [&](const std::string& a, const std::string& b) {
                     return tripleOf(a) < tripleOf(b);
                   });
  std::string joined;
  for (const std::string& line : lines) joined += line + "\n";
  return joined;
}

// lint --clean writes what formatting its relations writes, on a file with
// hand-edited lines, on one a save wrote, and on one out of order, which it
// sorts and copies nothing of.
TEST_F(KeptLinesTest, LintCleanWritesWhatFormattingItsRelationsWrites) {
  std::string outOfOrder = withCleanable(handEditedText());
  outOfOrder = "n29\tuses\tn5\n" + outOfOrder;
  struct File {
    const char* name;
    std::string text;
  };
  const File files[] = {
      {"hand-edited lines", withCleanable(handEditedText())},
      {"saved lines only", "saved"},
      {"out of order", outOfOrder},
  };
  for (const File& file : files)
    for (size_t pieceBytes : {size_t{1}, size_t{150}, size_t{0}}) {
      SCOPED_TRACE(std::string(file.name) + ", pieces of " +
                   std::to_string(pieceBytes));
      writeEntities();
      std::string text = file.text;
      if (text == "saved") {
        // What a save of the hand-edited file writes.
        write("relations.tsv", withCleanable(handEditedText()));
        Store saved = loadStore(dir(), LoadSettings{1, 0});
        text = formatRelations(normalizeRelations(saved.relations));
      }
      writeSettled("relations.tsv", text);
      Store store = loadStore(dir(), LoadSettings{2, pieceBytes});
      const size_t before = store.relations.size();
      std::string report = lintClean(store);
      EXPECT_NE(report.find("note appended to n12 uses n13"),
                std::string::npos);
      EXPECT_NE(report.find("note appended to n13 uses n28"),
                std::string::npos);
      EXPECT_NE(report.find("removed relation n3 part-of n5"),
                std::string::npos);
      EXPECT_EQ(store.relations.size(), before - 7);
      EXPECT_TRUE(store.savedLines.stretches.empty());
      EXPECT_EQ(read(dir_ / "relations.tsv"), formatRelations(store.relations));
    }
}

// The lines lint --clean keeps are copied, not formatted: a note changed in
// memory alone, in the middle of a stretch no pass touched, is not what
// reaches the file, which holds the line as it was.
TEST_F(KeptLinesTest, LintCleanCopiesTheLinesOfStretchesItLeftAlone) {
  for (const char* name : {"hand-edited lines", "saved lines only"}) {
    SCOPED_TRACE(name);
    writeEntities();
    std::string text = withCleanable(handEditedText());
    if (std::string(name) == "saved lines only") {
      write("relations.tsv", text);
      Store saved = loadStore(dir(), LoadSettings{1, 0});
      text = formatRelations(normalizeRelations(saved.relations));
    }
    writeSettled("relations.tsv", text);
    Store store = loadStore(dir(), LoadSettings{2, 150});
    // A stretch among n27's relations, which no pass touches.
    const SavedStretch* untouched = nullptr;
    for (const SavedStretch& stretch : store.savedLines.stretches)
      if (untouched == nullptr && stretch.count >= 3 &&
          stretch.firstRelation.subject.view() == "n27" &&
          stretch.lastRelation.subject.view() == "n27")
        untouched = &stretch;
    ASSERT_NE(untouched, nullptr);
    Relation& middle = store.relations[untouched->first + 1];
    const Relation asRead = middle;
    middle.note = Atom("only in memory");
    lintClean(store);
    const std::string written = read(dir_ / "relations.tsv");
    EXPECT_EQ(written.find("only in memory"), std::string::npos);
    for (Relation& relation : store.relations)
      if (relation.subject == asRead.subject && relation.verb == asRead.verb &&
          relation.object == asRead.object)
        relation = asRead;
    EXPECT_EQ(written, formatRelations(store.relations));
  }
}

}  // namespace
}  // namespace vetkar
