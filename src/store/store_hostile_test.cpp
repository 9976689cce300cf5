// The atomic write and loading against what crashes, hand edits and hostile
// files leave in a data directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/error.h"
#include "core/testing.h"
#include "platform/platform.h"
#include "store/entity_file.h"
#include "store/relations_file.h"
#include "store/schema.h"
#include "store/store.h"
#include "store/testing.h"

namespace vetkar {
namespace {

namespace fs = std::filesystem;

class HostileStoreTest : public testing::DataDirTest {
 protected:
  // A path inside the data directory, built as vetkar builds its paths.
  std::string path(const std::string& name,
                   const std::string& inside = "") const {
    std::string joined = platform::joinPath(dir_.string(), name);
    return inside.empty() ? joined : platform::joinPath(joined, inside);
  }
  // Whether this system lets the tests make symlinks (wine does not).
  bool canMakeSymlinks() const {
    std::error_code error;
    fs::create_symlink(dir_ / "probe-target", dir_ / "probe", error);
    fs::remove(dir_ / "probe");
    return !error;
  }
  // Names of everything under the data directory, sorted.
  std::vector<std::string> tree() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
      names.push_back(fs::relative(entry.path(), dir_).generic_string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

std::string ioError(const std::function<void()>& action) {
  return testing::raisedMessage<IoError>(action, "(no error)");
}

// Whether the action raised an IoError about `path`; the reason after the
// path is the system's own text.
bool failsAbout(const std::string& path, const std::function<void()>& action) {
  return ioError(action).rfind(path + ": ", 0) == 0;
}

TEST_F(HostileStoreTest, AtomicWriteReplacesAPartialTemporaryFile) {
  write("relations.tsv", "old\tuses\tthing\n");
  write("relations.tsv.tmp", "half a li");
  writeFileAtomic(path("relations.tsv"), "a\tuses\tb\n");
  EXPECT_EQ(read(dir_ / "relations.tsv"), "a\tuses\tb\n");
  EXPECT_EQ(tree(), (std::vector<std::string>{"entities", "relations.tsv",
                                              "schema.md"}));
}

TEST_F(HostileStoreTest, AtomicWriteNeverFollowsASymlinkAtTheTemporaryName) {
  if (!canMakeSymlinks()) GTEST_SKIP() << "no symlinks here";
  // Dangling, it would create a file elsewhere; pointing at a file, it
  // would overwrite that file.
  fs::create_symlink(dir_ / "victim.md", dir_ / "entities" / "a.md.tmp");
  write("target.txt", "keep me\n");
  fs::create_symlink(dir_ / "target.txt", dir_ / "entities" / "b.md.tmp");

  writeFileAtomic(path("entities", "a.md"), "A\n");
  writeFileAtomic(path("entities", "b.md"), "B\n");

  EXPECT_EQ(read(dir_ / "entities" / "a.md"), "A\n");
  EXPECT_EQ(read(dir_ / "entities" / "b.md"), "B\n");
  EXPECT_EQ(read(dir_ / "target.txt"), "keep me\n");
  EXPECT_EQ(tree(), (std::vector<std::string>{"entities", "entities/a.md",
                                              "entities/b.md", "schema.md",
                                              "target.txt"}));
}

TEST_F(HostileStoreTest, FailedAtomicWriteLeavesTheTargetAsItWas) {
  write("relations.tsv", "old\tuses\tthing\n");
  // The temporary name is taken by a directory: nothing can be written.
  fs::create_directory(dir_ / "relations.tsv.tmp");
  EXPECT_TRUE(failsAbout(path("relations.tsv.tmp"), [&] {
    writeFileAtomic(path("relations.tsv"), "new\n");
  }));
  EXPECT_EQ(read(dir_ / "relations.tsv"), "old\tuses\tthing\n");
  fs::remove(dir_ / "relations.tsv.tmp");

  // The target is a directory: the rename fails and the temporary file goes.
  fs::create_directory(dir_ / "entities" / "x.md");
  fs::create_directory(dir_ / "entities" / "x.md" / "inside");
  EXPECT_NE(ioError([&] { writeFileAtomic(path("entities", "x.md"), "X\n"); }),
            "(no error)");
  EXPECT_TRUE(fs::is_directory(dir_ / "entities" / "x.md" / "inside"));
  EXPECT_FALSE(fs::exists(dir_ / "entities" / "x.md.tmp"));
}

TEST_F(HostileStoreTest, AtomicWriteCreatesMissingDirectories) {
  fs::remove_all(dir_ / "entities");
  writeFileAtomic(path("entities", "new.md"), "N\n");
  EXPECT_EQ(read(dir_ / "entities" / "new.md"), "N\n");
}

TEST_F(HostileStoreTest, LoadingIgnoresLeftoverTemporaryFiles) {
  write("relations.tsv", "a\tuses\tb\n");
  write("relations.tsv.tmp", "a\tuses\tb\nleft\tuses\tover\n");
  write("relations.tsv.4711.tmp", "x\tuses\ty\n");
  write("entities/a.md", "---\nid: a\ntype: concept\n---\n");
  write("entities/a.md.tmp", "---\nid: a\ntype: person\n---\n");
  write("entities/ghost.md.tmp", "---\nid: ghost\ntype: concept\n---\n");
  write("entities/half.md.tmp", "---\nid: ha");
  write("schema.md.tmp", "- type: junk |\n");

  Store store = loadStore(dir_.string());
  ASSERT_EQ(store.entities.size(), 1u);
  EXPECT_EQ(store.entities.find("a")->type, "concept");
  EXPECT_EQ(store.relations.size(), 1u);
  EXPECT_TRUE(store.entityErrors.empty());
  EXPECT_TRUE(store.malformedLines.empty());
  EXPECT_EQ(store.types.size(), 5u);
}

TEST_F(HostileStoreTest, RelationsFileThatIsNotAFileIsAnErrorNotAnEmptyGraph) {
  fs::create_directory(dir_ / "relations.tsv");
  EXPECT_TRUE(
      failsAbout(path("relations.tsv"), [&] { loadStore(dir_.string()); }));
  fs::remove(dir_ / "relations.tsv");
  if (!canMakeSymlinks()) return;
  fs::create_symlink(dir_ / "moved-away.tsv", dir_ / "relations.tsv");
  EXPECT_EQ(testing::raisedMessage([&] { loadStore(dir_.string()); }),
            "relations.tsv is a symbolic link; vetkar does not follow links "
            "inside the data dir");
}

TEST_F(HostileStoreTest, BytesAreKeptAsTheyAre) {
  // NUL and bytes that are not UTF-8 in every field of every file.
  std::string odd("\xff\xfe\x00\xc3(\x80", 6);
  write("schema.md", std::string(defaultSchema()) + "- type: x" + odd +
                         " | bad\n- verb: v | inverse: - | symmetric: no | "
                         "from: " +
                         odd + " | to: any | " + odd + "\n");
  write("entities/odd.md", "---\nid: odd" + odd + "\ntype: t" + odd +
                               "\nlabel: " + odd + "\naliases: " + odd + ", b" +
                               "\nredirect: " + odd + "\n---\n" + odd + "\n");
  write("relations.tsv", "s" + odd + "\tv" + odd + "\to" + odd + "\tn" + odd +
                             "\n" + odd + "\n");

  Store store = loadStore(dir_.string());
  ASSERT_EQ(store.entities.size(), 1u);
  const Entity& e = *store.entities.begin();
  EXPECT_EQ(e.id, "odd" + odd);
  EXPECT_EQ(e.label, odd);
  EXPECT_EQ(e.aliases, (std::vector<std::string>{odd, "b"}));
  EXPECT_EQ(e.redirect, odd);
  EXPECT_EQ(e.body, odd);
  EXPECT_FALSE(isSafeEntityId(e.id));
  ASSERT_EQ(store.relations.size(), 1u);
  EXPECT_EQ(store.relations[0].note, "n" + odd);
  EXPECT_EQ(store.malformedLines,
            (std::vector<LineProblem>{{2, "line 2: " + odd}}));
  ASSERT_EQ(store.verbs.size(), 9u);
  EXPECT_EQ(store.verbs.back().from, odd);
  EXPECT_EQ(store.schemaErrors.size(), 1u);

  // An id that cannot be a file name is refused before anything is written.
  EXPECT_THROW(saveEntity(store, e), VetkarError);
  EXPECT_EQ(tree(), (std::vector<std::string>{"entities", "entities/odd.md",
                                              "relations.tsv", "schema.md"}));
}

TEST_F(HostileStoreTest, HugeBodyAndHugeRelationLine) {
  std::string body(10 << 20, 'b');
  write("entities/big.md", "---\nid: big\ntype: concept\n---\n" + body + "\n");
  std::string note(1 << 20, 'n');
  write("relations.tsv", "big\tuses\tbig\t" + note + "\n" + note + "\n");
  Store store = loadStore(dir_.string());
  EXPECT_EQ(store.entities.find("big")->body.size(), body.size());
  ASSERT_EQ(store.relations.size(), 1u);
  EXPECT_EQ(store.relations[0].note.size(), note.size());
  ASSERT_EQ(store.malformedLines.size(), 1u);
  EXPECT_EQ(store.malformedLines[0].message.size(), note.size() + 8);
  EXPECT_EQ(store.malformedLines[0].line, 2u);
}

TEST_F(HostileStoreTest, HandEditedIdsThatAreNotFileNames) {
  write("entities/up.md", "---\nid: ../../outside\ntype: concept\n---\n");
  write("entities/slash.md", "---\nid: a/b\ntype: concept\n---\n");
  write("entities/dots.md", "---\nid: ..\ntype: concept\nredirect: a/b\n---\n");
  Store store = loadStore(dir_.string());
  ASSERT_EQ(store.entities.size(), 3u);
  // Commands that delete reach the file the entity came from, never a path
  // built from such an id.
  EXPECT_EQ(loadedEntityPath(store, *store.entities.find("../../outside")),
            path("entities", "up.md"));
  EXPECT_EQ(loadedEntityPath(store, *store.entities.find("a/b")),
            path("entities", "slash.md"));
  EXPECT_EQ(resolveId(store, ".."), "a/b");
  for (const char* id : {"../../outside", "a/b", ".."}) {
    EXPECT_THROW(saveEntity(store, *store.entities.find(id)), VetkarError)
        << id;
  }
  EXPECT_EQ(tree(), (std::vector<std::string>{"entities", "entities/dots.md",
                                              "entities/slash.md",
                                              "entities/up.md", "schema.md"}));
}

// A file that another name of the id's own file leads to is the entity's
// own: a hard link anywhere, a name in another case where names ignore case.
// The save replaces it and leaves one file holding the new text.
TEST_F(HostileStoreTest, OtherNamesOfTheEntitysOwnFileAreNotInTheWay) {
  std::vector<std::pair<std::string, std::string>> names = {
      {"a-linked", "linked"}};
#ifdef _WIN32
  names.push_back({"Cased", "cased"});
#endif
  for (const auto& [stem, id] : names) {
    std::string file = "entities/" + stem + ".md";
    write(file, "---\nid: " + id + "\ntype: concept\nlabel: Old\n---\n");
    if (stem == "a-linked")
      fs::create_hard_link(dir_ / file, dir_ / ("entities/" + id + ".md"));
    Store store = loadStore(dir_.string());
    Entity entity = *store.entities.find(id);
    ASSERT_EQ(fileStem(entity), stem);
    entity.label = "New";
    saveEntity(store, entity);
    Store again = loadStore(dir_.string());
    EXPECT_EQ(again.entities.find(id)->label, "New") << stem;
    EXPECT_EQ(again.entities.size(), 1u) << stem;
    fs::remove_all(dir_ / "entities");
    fs::create_directory(dir_ / "entities");
  }
}

}  // namespace
}  // namespace vetkar
