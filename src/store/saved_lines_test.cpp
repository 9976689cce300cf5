// A save that copies the lines of kept relations from the file the load
// read must write exactly what formatting every relation writes: whatever
// the file held besides saved lines, however it was cut into stretches,
// whatever the command changed, and when the file changed after the load.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/model.h"
#include "store/file_change.h"
#include "store/relation_lines.h"
#include "store/relations_file.h"
#include "store/store.h"
#include "store/testing.h"

namespace vetkar {
namespace {

// Sorted lines as a save writes them, 26 subjects of 10 objects, a note on
// every third.
std::string savedText() {
  std::string text;
  for (char s = 'a'; s <= 'z'; ++s)
    for (int o = 0; o < 10; ++o) {
      text += std::string(1, s) + "-node\tuses\tobject-" + std::to_string(o);
      if (o % 3 == 0) text += "\tnote " + std::to_string(o);
      text += "\n";
    }
  return text;
}

// The lines of the saved text, each line's bytes replaced where `edit`
// says, so that the file still loads as sorted relations.
std::string withLines(
    const std::vector<std::pair<size_t, std::string>>& replaced) {
  std::string text = savedText();
  std::vector<std::string> lines;
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at + 1));
  }
  for (const auto& [line, bytes] : replaced) lines[line] = bytes;
  std::string joined;
  for (const std::string& line : lines) joined += line;
  return joined;
}

struct Edit {
  const char* name;
  std::vector<size_t> gone;     // positions in the loaded list
  std::vector<Relation> added;  // put in, or what the gone became
  std::vector<size_t> renoted;  // positions whose note changes in place
};

class SavedLinesSave : public testing::DataDirTest {
 protected:
  // Loads `text` in pieces of `pieceBytes` on `threads` threads, makes the
  // edit, saves, and expects the file to hold what formatting the list
  // gives. Returns how many of the lines' stretches were copied.
  size_t saveAfter(const std::string& text, const Edit& edit, size_t pieceBytes,
                   unsigned threads, const std::string& changedOnDisk = "") {
    writeSettled("relations.tsv", text);
    Store store = loadStore(dir(), LoadSettings{threads, pieceBytes});
    EXPECT_TRUE(store.malformedLines.empty());
    std::vector<Relation> kept;
    for (size_t i = 0; i < store.relations.size(); ++i) {
      if (std::binary_search(edit.gone.begin(), edit.gone.end(), i)) continue;
      kept.push_back(store.relations[i]);
      // A note taken away, one put on, one made longer.
      if (std::binary_search(edit.renoted.begin(), edit.renoted.end(), i))
        kept.back().note = i % 3 == 0 ? Atom() : Atom(kept.back().note + "+");
    }
    kept.insert(kept.end(), edit.added.begin(), edit.added.end());
    store.relations = normalizeRelations(kept);
    RelationsChange change{edit.gone, edit.added, edit.renoted};
    size_t copied = 0;
    for (const LineSource& source :
         lineSources(store.relations, store.savedLines, change))
      copied += source.copied;
    if (!changedOnDisk.empty()) {
      // Rewritten where it lies, as an editor that keeps the file might.
      std::fstream file(dir_ / "relations.tsv",
                        std::ios::in | std::ios::out | std::ios::binary);
      file << changedOnDisk;
    }
    FileChange files;
    saveRelations(store, files, RelationsOrder::unknown, &change);
    files.commit();
    EXPECT_EQ(read(dir_ / "relations.tsv"), formatRelations(store.relations));
    EXPECT_TRUE(store.savedLines.stretches.empty());
    return copied;
  }
};

TEST_F(SavedLinesSave, WritesWhatFormattingWritesWhateverTheFileHeld) {
  const Relation newcomer{"c-node", "uses", "object-35", "new"};
  const Relation twin{"m-node", "uses", "object-3", "other note"};
  const Relation between{"m-node", "uses", "object-35", ""};
  const Edit edits[] = {
      {"nothing", {}, {}},
      {"one removed", {7}, {}},
      {"the first and the last removed", {0, 259}, {}},
      {"many removed", {1, 2, 3, 50, 51, 130, 200, 258}, {}},
      {"one added", {}, {newcomer}},
      {"one given another note", {123}, {twin}},
      {"one whose triple a kept one has", {}, {twin}},
      {"a note for a kept one without",
       {},
       {{"m-node", "uses", "object-1", "taken"}}},
      {"moved", {5, 40}, {newcomer, between}},
      {"notes changed in place", {}, {}, {0, 1, 2, 122, 259}},
      {"notes changed beside removed ones", {1, 2, 50}, {}, {0, 3, 49, 258}},
  };
  struct File {
    const char* name;
    std::string text;
  };
  const File files[] = {
      {"saved lines only", savedText()},
      {"a line ended by CR LF",
       withLines({{30, "d-node\tuses\tobject-0\r\n"}})},
      {"a note with spaces around it",
       withLines({{60, "g-node\tuses\tobject-0\t  note 0 \n"}})},
      {"a note with a tab",
       withLines({{93, "j-node\tuses\tobject-3\tnote\t3\n"}})},
      {"an empty note", withLines({{121, "m-node\tuses\tobject-1\t\n"}})},
      {"a blank line",
       withLines({{150, "\np-node\tuses\tobject-0\tnote 0\n"}})},
      {"no line feed at the end", withLines({{259, "z-node\tuses\tobject-9"}})},
      {"ids with spaces kept as they stand",
       withLines({{180, "s-node\tuses\t object-0 \tnote 0\n"}})},
  };
  // Every line a stretch of its own, on several threads; a few lines a
  // stretch, on one.
  const std::pair<size_t, unsigned> loads[] = {{1, 3}, {97, 1}};
  for (const File& file : files)
    for (const Edit& edit : edits)
      for (auto [pieceBytes, threads] : loads) {
        SCOPED_TRACE(std::string(file.name) + ", " + edit.name +
                     ", pieces of " + std::to_string(pieceBytes) + ", " +
                     std::to_string(threads) + " threads");
        size_t copied = saveAfter(file.text, edit, pieceBytes, threads);
        // Pieces of 97 bytes leave most stretches untouched by any edit.
        if (pieceBytes == 97) {
          EXPECT_GT(copied, 20u);
        }
      }
}

// Stretches a change spoils are formatted, the others copied: a removed or
// rewritten relation spoils its own, a relation put in the one whose range
// holds its triple. With nothing put in, a spoiled stretch is copied with
// holes: its removed lines left out, those with another note formatted.
TEST_F(SavedLinesSave, CopiesOnlyWhatTheChangeLeftAlone) {
  writeSettled("relations.tsv", savedText());
  Store store = loadStore(dir(), LoadSettings{1, 97});
  const std::vector<SavedStretch>& stretches = store.savedLines.stretches;
  ASSERT_GT(stretches.size(), 40u);
  const SavedStretch& third = stretches[2];
  Relation inside = third.firstRelation;
  inside.object = std::string(third.firstRelation.object.view()) + "5";
  ASSERT_GE(third.count, 3u);
  const size_t lastLine = third.count - 1;
  struct Case {
    const char* name;
    RelationsChange change;
    size_t spoiled;  // stretch, or npos for none
    // The spoiled stretch's holes when it is copied with them; none when it
    // is formatted.
    std::vector<size_t> leftOut, formatted;
  };
  constexpr size_t none = std::string::npos;
  const Case cases[] = {
      {"nothing", {}, none, {}, {}},
      {"the first of a stretch gone", {{third.first}, {}}, 2, {0}, {}},
      {"the last of a stretch gone",
       {{third.first + lastLine}, {}},
       2,
       {lastLine},
       {}},
      {"a note changed within a stretch",
       {{}, {}, {third.first + 1}},
       2,
       {},
       {1}},
      {"the first gone and the last renoted",
       {{third.first}, {}, {third.first + lastLine}},
       2,
       {0},
       {lastLine}},
      {"the first and the last of a stretch gone",
       {{third.first, third.first + lastLine}, {}},
       2,
       {},
       {}},
      {"put in within a stretch", {{}, {inside}}, 2, {}, {}},
      {"a twin of a stretch's first put in",
       {{}, {third.firstRelation}},
       2,
       {},
       {}},
      {"one gone and one put in", {{third.first + 1}, {inside}}, 2, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Relation> relations;
    for (size_t i = 0; i < store.relations.size(); ++i) {
      if (std::find(c.change.gone.begin(), c.change.gone.end(), i) !=
          c.change.gone.end())
        continue;
      relations.push_back(store.relations[i]);
      if (std::find(c.change.renoted.begin(), c.change.renoted.end(), i) !=
          c.change.renoted.end())
        relations.back().note = "another note";
    }
    relations.insert(relations.end(), c.change.added.begin(),
                     c.change.added.end());
    relations = normalizeRelations(relations);
    std::vector<uint64_t> copiedStarts;
    const LineSource* holed = nullptr;
    size_t covered = 0;
    std::vector<LineSource> sources =
        lineSources(relations, store.savedLines, c.change);
    for (const LineSource& source : sources) {
      EXPECT_EQ(source.first, covered);
      covered = source.last;
      if (source.holes()) {
        EXPECT_TRUE(source.copied);
        EXPECT_EQ(holed, nullptr);
        holed = &source;
      } else if (source.copied) {
        copiedStarts.push_back(source.start);
      }
    }
    EXPECT_EQ(covered, relations.size());
    std::vector<uint64_t> expected;
    for (size_t k = 0; k < stretches.size(); ++k)
      if (k != c.spoiled) expected.push_back(stretches[k].start);
    EXPECT_EQ(copiedStarts, expected);
    if (c.leftOut.empty() && c.formatted.empty()) {
      EXPECT_EQ(holed, nullptr);
      continue;
    }
    ASSERT_NE(holed, nullptr);
    EXPECT_EQ(holed->start, third.start);
    EXPECT_EQ(holed->end, third.end);
    EXPECT_EQ(holed->last - holed->first, third.count - c.leftOut.size());
    EXPECT_EQ(holed->leftOut, c.leftOut);
    EXPECT_EQ(holed->formatted, c.formatted);
  }
}

// A file written where it lies after the load no longer holds the lines it
// was read with: nothing of it is copied, whether it kept its size or not.
TEST_F(SavedLinesSave, AFileChangedSinceTheLoadIsNotCopied) {
  for (std::string changed :
       {"x", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\n"}) {
    SCOPED_TRACE(changed);
    EXPECT_GT(saveAfter(savedText(), {"one removed", {7}, {}}, 97, 2, changed),
              20u);
  }
}

// A write in the clock tick of the one before can leave a file's stamp as it
// was: a relations.tsv written just before the load is never copied from,
// one written long before is.
TEST_F(SavedLinesSave, AFileWrittenJustBeforeTheLoadIsNotCopied) {
  for (bool settled : {false, true}) {
    SCOPED_TRACE(settled ? "written an hour ago" : "written just now");
    if (settled)
      writeSettled("relations.tsv", savedText());
    else
      write("relations.tsv", savedText());
    Store store = loadStore(dir(), LoadSettings{2, 97});
    EXPECT_EQ(store.savedLines.stretches.empty(), !settled);
    RelationsChange change{{7}, {}};
    store.relations.erase(store.relations.begin() + 7);
    saveRelations(store, RelationsOrder::saved, &change);
    EXPECT_EQ(read(dir_ / "relations.tsv"), formatRelations(store.relations));
  }
}

}  // namespace
}  // namespace vetkar
