#include "store/file_change.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/error.h"
#include "core/testing.h"
#include "store/testing.h"

namespace vetkar {
namespace {

namespace fs = std::filesystem;

class FileChangeTest : public testing::DataDirTest {
 protected:
  std::string at(const std::string& name) const {
    return (dir_ / name).string();
  }
  // Every file under the data directory with its bytes; a folder as "/".
  std::map<std::string, std::string> tree() {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
      files[fs::relative(entry.path(), dir_).generic_string()] =
          entry.is_directory() ? "/" : read(entry.path());
    return files;
  }
};

TEST_F(FileChangeTest, AllTakePlaceTogether) {
  write("entities/a.md", "old a");
  write("entities/gone.md", "doomed");
  write("entities/a.md.old", "left by a killed run");
  FileChange change;
  change.write(at("entities/a.md"), "new a");
  change.write(at("entities/b.md"), "new b");
  change.remove(at("entities/gone.md"));
  // Nothing shows before the commit.
  EXPECT_EQ(read(dir_ / "entities/a.md"), "old a");
  EXPECT_FALSE(fs::exists(dir_ / "entities/b.md"));
  change.commit();
  std::map<std::string, std::string> after = tree();
  after.erase("schema.md");
  EXPECT_EQ(after,
            (std::map<std::string, std::string>{{"entities", "/"},
                                                {"entities/a.md", "new a"},
                                                {"entities/b.md", "new b"}}));
}

TEST_F(FileChangeTest, ARefusedRenameUndoesTheOnesBefore) {
  // A folder where the last file goes: the system refuses that rename
  // after the others are made, and they must be undone.
  struct Case {
    std::string name;
    bool removeFirst;
  };
  for (const Case& c : {Case{"writes", false}, Case{"removes", true}}) {
    write("entities/a.md", "old a");
    write("entities/gone.md", "doomed");
    fs::create_directories(dir_ / "entities/in-the-way.md/inside");
    std::map<std::string, std::string> before = tree();
    std::string message = testing::raisedMessage<IoError>([&] {
      FileChange change;
      if (c.removeFirst) change.remove(at("entities/gone.md"));
      change.write(at("entities/a.md"), "new a");
      change.write(at("entities/new.md"), "new");
      change.write(at("entities/in-the-way.md"), "blocked");
      change.commit();
    });
    EXPECT_EQ(message.rfind(at("entities/in-the-way.md") + ": ", 0), 0u)
        << c.name << ": " << message;
    EXPECT_EQ(tree(), before) << c.name;
  }
}

TEST_F(FileChangeTest, AChangeNeverCommittedLeavesNothing) {
  write("entities/a.md", "old a");
  std::map<std::string, std::string> before = tree();
  {
    FileChange change;
    change.write(at("entities/a.md"), "new a");
    change.write(at("relations.tsv"), "new relations");
  }
  EXPECT_EQ(tree(), before);
}

}  // namespace
}  // namespace vetkar
