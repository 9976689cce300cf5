#include "store/store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/testing.h"
#include "store/entity_file.h"
#include "store/relations_file.h"
#include "store/schema.h"
#include "store/testing.h"

namespace vetkar {
namespace {

namespace fs = std::filesystem;

class StoreTest : public testing::DataDirTest {
 protected:
  std::string read(const std::string& name) {
    return DataDirTest::read(dir_ / name);
  }
};

TEST_F(StoreTest, LoadsEntitiesInFileNameOrderAndRecordsProblems) {
  write("entities/b.md", "---\nid: x\ntype: concept\n---\n");
  write("entities/a.md", "---\nid: x\ntype: concept\n---\nfrom a\n");
  write("entities/foo.md", "---\nid: bar\ntype: concept\n---\n");
  write("entities/a-b.md", "---\nid: a-b\ntype: person\n---\n");
  write("entities/bad.md", "no front-matter\n");
  write("entities/x.md.tmp", "---\nid: tmp\ntype: concept\n---\n");
  fs::create_directory(dir_ / "entities" / "dir.md");
  write("relations.tsv", "a-b\tuses\tx\nbroken\n");

  Store store = loadStore(dir());
  std::vector<std::string> ids;
  for (const Entity& e : store.entities) ids.push_back(e.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"a-b", "x", "bar"}));
  EXPECT_EQ(store.entities.find("x")->body, "from a");
  EXPECT_EQ(fileStem(*store.entities.find("bar")), "foo");
  EXPECT_EQ(store.entityErrors,
            (std::vector<std::string>{
                "entities/b.md: duplicate id x",
                "entities/bad.md: missing front-matter",
                "entities/dir.md: a directory, not an entity file"}));
  EXPECT_EQ(store.duplicateFiles.at("x"), std::vector<std::string>{"b"});
  ASSERT_EQ(store.relations.size(), 1u);
  EXPECT_EQ(store.malformedLines,
            (std::vector<LineProblem>{{2, "line 2: broken"}}));
  EXPECT_TRUE(store.schemaErrors.empty());
  EXPECT_EQ(store.verbs.size(), 8u);
}

// Files are read many at a time where the system allows it, each into a
// room of its own; bodies around and far beyond any such room, among small
// files, come back whole and in order.
TEST_F(StoreTest, EntityFilesOfEverySizeLoadWhole) {
  const std::vector<size_t> sizes = {0,     1,     4095,  4096,  4097,  16383,
                                     16384, 16385, 65536, 70000, 300000};
  std::vector<std::string> bodies;
  for (size_t n = 0; n < 150; ++n) {
    size_t size = n % 3 == 0 ? sizes[(n / 3) % sizes.size()] : n;
    std::string body(size, static_cast<char>('a' + n % 26));
    std::string id = "e" + std::to_string(1000 + n);
    // The file's length, not the body's, meets the sizes above.
    std::string head = "---\nid: " + id + "\ntype: concept\n---\n";
    if (body.size() > head.size()) body.resize(body.size() - head.size());
    write("entities/" + id + ".md", head + body);
    bodies.push_back(body);
  }
  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    Store store = loadStore(dir(), LoadSettings{threads});
    ASSERT_EQ(store.entities.size(), bodies.size());
    size_t n = 0;
    for (const Entity& entity : store.entities) {
      EXPECT_EQ(entity.id, "e" + std::to_string(1000 + n));
      EXPECT_EQ(entity.body, bodies[n]) << entity.id;
      ++n;
    }
    EXPECT_TRUE(store.entityErrors.empty());
  }
}

TEST_F(StoreTest, SchemaOnlyDirectoryLoadsEmpty) {
  fs::remove(dir_ / "entities");
  Store store = loadStore(dir());
  EXPECT_TRUE(store.entities.empty());
  EXPECT_TRUE(store.relations.empty());
  EXPECT_TRUE(store.entityErrors.empty());
  EXPECT_TRUE(store.malformedLines.empty());
}

TEST_F(StoreTest, LoadFailures) {
  EXPECT_EQ(testing::raisedMessage([&] { loadStore(dir() + "/missing"); }),
            "data dir not found: " + dir() + "/missing");
  fs::remove(dir_ / "schema.md");
  fs::create_directory(dir_ / "schema.md");
  EXPECT_EQ(testing::raisedMessage([&] { loadStore(dir()); }),
            "schema.md not found in " + dir() + " (try: vetkar init)");
}

TEST_F(StoreTest, ResolveFollowsRedirectsUpToTen) {
  Store store;
  auto add = [&](const std::string& id, const std::string& redirect) {
    store.entities.put(testing::testEntity(id, "concept", redirect));
  };
  add("live", "");
  add("a", "live");
  add("dangling", "gone");
  add("loop1", "loop2");
  add("loop2", "loop1");
  // chain c0 -> c1 -> ... -> c10 (live): ten redirects resolve
  for (int i = 0; i < 10; ++i)
    add("c" + std::to_string(i), "c" + std::to_string(i + 1));
  add("c10", "");
  add("d", "c0");  // eleven redirects do not
  EXPECT_EQ(resolveId(store, "live"), "live");
  EXPECT_EQ(resolveId(store, "a"), "live");
  EXPECT_EQ(resolveId(store, "c0"), "c10");
  EXPECT_EQ(testing::raisedMessage([&] { resolveId(store, "d"); }),
            "redirect loop starting at d");
  EXPECT_EQ(testing::raisedMessage([&] { resolveId(store, "loop1"); }),
            "redirect loop starting at loop1");
  EXPECT_EQ(testing::raisedMessage([&] { resolveId(store, "dangling"); }),
            "entity not found: gone");
  EXPECT_EQ(testing::raisedMessage([&] { resolveId(store, "nope"); }),
            "entity not found: nope");
}

TEST_F(StoreTest, SavesReplaceFilesAndLeaveNoTemporaryFile) {
  Store store = loadStore(dir());
  store.relations = {{"b", "uses", "a", ""}, {"a", "uses", "b", "n"}};
  saveRelations(store);
  EXPECT_EQ(read("relations.tsv"), "a\tuses\tb\tn\nb\tuses\ta\n");
  EXPECT_EQ(store.relations.front().subject, "a");

  Entity e;
  e.id = "new";
  e.type = "concept";
  e.label = "New";
  saveEntity(store, e);
  EXPECT_TRUE(store.entities.contains("new"));
  EXPECT_EQ(read("entities/new.md"), formatEntity(e));

  for (const auto& entry : fs::recursive_directory_iterator(dir_))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos)
        << entry.path();

  e.id = "../escape";
  EXPECT_EQ(testing::raisedMessage([&] { saveEntity(store, e); }),
            "unsafe entity id: ../escape");
  EXPECT_FALSE(fs::exists(dir_ / "escape.md"));
}

// relations.tsv is read in blocks of 64 KiB: a line, and a "\r\n", cut by
// the end of a block must read as if the file were read whole.
TEST_F(StoreTest, ReadsRelationsCutAcrossBlocks) {
  std::string text;
  for (int i = 0; text.size() < 3 * 65536; ++i)
    text += "s" + std::to_string(i) + "\tuses\to\tnote\r\n";
  // A line whose carriage return is the last byte of the first block and
  // whose line feed is the first byte of the second.
  size_t start = text.rfind("\r\n", 65535 - 10) + 2;
  std::string subject(65535 - start - 7, 'p');
  text.insert(start, subject + "\tuses\tq\r\n");
  ASSERT_EQ(text.substr(65535, 2), "\r\n");
  text += "broken line";
  write("relations.tsv", text);

  ParsedRelations parsed = readRelationsFile(dir() + "/relations.tsv");
  ParsedRelations whole = parseRelations(text);
  EXPECT_EQ(parsed.relations, whole.relations);
  EXPECT_EQ(parsed.malformedLines, whole.malformedLines);
  EXPECT_EQ(std::count(parsed.relations.begin(), parsed.relations.end(),
                       Relation{subject, "uses", "q", ""}),
            1);
  // One relation per line before it, and no line counted twice.
  size_t broken = parsed.relations.size() + 1;
  EXPECT_EQ(parsed.malformedLines,
            (std::vector<LineProblem>{
                {broken, "line " + std::to_string(broken) + ": broken line"}}));
}

// Read in pieces on any number of threads, relations.tsv must give what
// the line-by-line parser gives for the whole text: the pieces' relations
// joined in file order, and every damaged line with its number in the
// file, wherever the seams between pieces fall.
TEST_F(StoreTest, ReadsRelationsInPiecesAsTheWholeTextParses) {
  std::string tricky =
      "a\tuses\tb\n"
      "a\tuses\tc\tnote\n"         // the subject of the line before
      "a\tuses\tc\tother\tnote\n"  // a note with a tab
      "  \n"                       // blank
      "broken\n"                   // malformed, among good lines
      "a\tuses\td\r\n"
      "a\tuses\te\r"    // a lone carriage return
      "\tuses\tx\n"     // no subject
      "b\tuses\ta\t\n"  // an empty note
      "b\tuses\ta\t  spaced  \n"
      "c\t\tb\n"
      "c\tuses\tb";  // no final break
  std::string many;
  std::mt19937 random(11);
  // Runs of one subject of every length, damaged lines among them.
  for (int n = 0; n < 3000; ++n) {
    int subject = n / static_cast<int>(1 + random() % 9);
    switch (random() % 12) {
      case 0:
        many += "damaged " + std::to_string(n) + "\n";
        break;
      case 1:
        many += "\r\n";
        break;
      default:
        many += "s" + std::to_string(subject) + "\tuses\to" +
                std::to_string(random() % 50) +
                (random() % 4 == 0 ? "\tnote " + std::to_string(n % 17) : "") +
                (random() % 5 == 0 ? "\r\n" : "\n");
    }
  }
  std::string longLine = "x\tuses\t" + std::string(5000, 'y') + "\n";
  // Tabs and breaks at every place of the blocks a line is scanned in, and
  // notes with tabs that lie in a later block than the line's start.
  std::string shifted;
  for (int length = 1; length <= 34; ++length) {
    std::string id(static_cast<size_t>(length),
                   static_cast<char>('a' + length % 26));
    shifted += id + "\tuses\t" + id + "\n";
    shifted += id + "\tuses\tb\t" + id + "\tand\t" + id + "\r\n";
    shifted += std::string(static_cast<size_t>(length), ' ') + "\tuses\tb\n";
    shifted += std::string(static_cast<size_t>(length), '\t') + "\n";
    shifted += id + "\r";
  }
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"fields and breaks at every place of a block", shifted},
      {"tricky", tricky},
      {"many", many},
      {"long line among short ones", tricky + longLine + tricky},
      {"only damaged lines", "one\ntwo\n\nthree"},
      {"only a break", "\n"},
      {"empty", ""},
  };
  for (const auto& [name, text] : cases) {
    write("relations.tsv", text);
    ParsedRelations whole = parseRelations(text);
    for (unsigned threads : {1u, 2u, 3u, 8u})
      for (size_t piece :
           {size_t{1}, size_t{5}, size_t{64}, size_t{1000}, size_t{0}}) {
        SCOPED_TRACE(name + ", " + std::to_string(threads) +
                     " threads, pieces of " + std::to_string(piece));
        ParsedRelations parsed =
            readRelationsFile(dir() + "/relations.tsv", threads, piece);
        EXPECT_EQ(parsed.relations, whole.relations);
        EXPECT_EQ(parsed.malformedLines, whole.malformedLines);
      }
  }
  // Of each length: two relations, the second's note with its tabs as
  // spaces; a blank subject and a lone id are damaged, tabs alone blank.
  ParsedRelations shiftedAlone = parseRelations(shifted);
  ASSERT_EQ(shiftedAlone.relations.size(), 68u);
  EXPECT_EQ(shiftedAlone.malformedLines.size(), 68u);
  EXPECT_EQ(shiftedAlone.relations[41],
            (Relation{"vvvvvvvvvvvvvvvvvvvvv", "uses", "b",
                      "vvvvvvvvvvvvvvvvvvvvv and vvvvvvvvvvvvvvvvvvvvv"}));
  EXPECT_EQ(shiftedAlone.malformedLines[40].message,
            "line 103: " + std::string(21, ' ') + "\tuses\tb");
  // The line-by-line parser itself reads the tricky text as intended.
  ParsedRelations alone = parseRelations(tricky);
  EXPECT_EQ(alone.relations.size(), 8u);
  EXPECT_EQ(alone.malformedLines,
            (std::vector<LineProblem>{{5, "line 5: broken"},
                                      {8, "line 8: \tuses\tx"},
                                      {11, "line 11: c\t\tb"}}));
}

// A text made in pieces is all written or not at all: a failure half-way
// leaves the old file and no temporary one.
TEST_F(StoreTest, WriteInPiecesReplacesWholeOrNotAtAll) {
  write("relations.tsv", "old\n");
  std::string path = dir() + "/relations.tsv";
  EXPECT_THROW(writeFileAtomicInPieces(path,
                                       [](const platform::AppendBytes& append) {
                                         append("a\tuses\tb\n");
                                         throw IoError("disk gone");
                                       }),
               IoError);
  EXPECT_EQ(read("relations.tsv"), "old\n");
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos)
        << entry.path();

  writeFileAtomicInPieces(path, [](const platform::AppendBytes& append) {
    append("a\tuses\tb\n");
    append("");
    append("c\tuses\td\n");
  });
  EXPECT_EQ(read("relations.tsv"), "a\tuses\tb\nc\tuses\td\n");
}

TEST_F(StoreTest, InitKeepsAnExistingRelationsFile) {
  fs::remove_all(dir_);
  std::string nested = dir() + "/deep/er";
  EXPECT_EQ(initStore(nested), "initialized " + nested);
  EXPECT_TRUE(fs::is_directory(nested + "/entities"));
  EXPECT_EQ(fs::file_size(nested + "/relations.tsv"), 0u);
  EXPECT_EQ(testing::raisedMessage([&] { initStore(nested); }),
            "schema.md already exists in " + nested);

  fs::remove(nested + "/schema.md");
  std::ofstream(nested + "/relations.tsv", std::ios::binary) << "a\tuses\tb\n";
  initStore(nested);
  EXPECT_EQ(fs::file_size(nested + "/relations.tsv"), 9u);
}

}  // namespace
}  // namespace vetkar
