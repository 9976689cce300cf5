/*
 * Checks on real files that a group of writes and removals takes effect as a whole or leaves no
 * trace. The tests put files in the data directory, queue operations on a FileChange, then commit
 * it, make the commit fail, or let the object go out of scope uncommitted. The outcome is judged
 * by comparing snapshots of the whole directory, so a stray temporary or backup file fails a test
 * just as wrong contents do. Failures are provoked by folders standing where the change needs a
 * file name.
 */
#include "store/file_change.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/testing.h"
#include "store/testing.h"

namespace vetkar {
namespace {

namespace fs = std::filesystem;

class FileChangeTest : public testing::DataDirTest {
 protected:
  // FileChange is given full paths, and the expected error messages are built with this same
  // function so that their spelling matches.
  std::string at(const std::string& name) const {
    return (dir_ / name).string();
  }
  // Every file under the data directory with its bytes; a folder as "/".
  std::map<std::string, std::string> tree() {
    // Keys are relative and use forward slashes on any platform, so they match the literals in the
    // tests. The map sorts them, which makes two snapshots comparable whatever order the directory
    // is walked in.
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
  // The expected tree has no a.md.old, so the commit must both get past this leftover and clear it
  // away.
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
  // schema.md is no part of the change, so it is dropped before the exact comparison.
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
    // Taken with the blocking folder already there, so that folder and its content must survive
    // the failed commit too.
    std::map<std::string, std::string> before = tree();
    // The change lives inside the lambda, so it is already destroyed when the tree is compared:
    // undoing and cleaning up are checked together.
    std::string message = testing::raisedMessage<IoError>([&] {
      FileChange change;
      // Queued first, this gives the failed commit a deletion to undo as well: gone.md must be
      // back with "doomed" in it.
      if (c.removeFirst) change.remove(at("entities/gone.md"));
      change.write(at("entities/a.md"), "new a");
      change.write(at("entities/new.md"), "new");
      change.write(at("entities/in-the-way.md"), "blocked");
      change.commit();
    });
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the message must open with the blocked target's path.
    EXPECT_EQ(message.rfind(at("entities/in-the-way.md") + ": ", 0), 0u)
        << c.name << ": " << message;
    EXPECT_EQ(tree(), before) << c.name;
  }
}

// A text written on a thread of its own while deletions go ahead: the change
// still takes place whole or not at all, and a failed write is what the
// commit raises, even when a deletion failed too.
TEST_F(FileChangeTest, AWriteMadeMeanwhileTakesPlaceWithTheRest) {
  struct Case {
    std::string name;
    bool writeBlocked, removalBlocked;
    std::string raised;  // the file the failure names, "" for none
  };
  const std::vector<Case> cases = {
      {"all go through", false, false, ""},
      {"the write fails", true, false, "relations.tsv.tmp"},
      {"a deletion fails", false, true, "entities/gone.md"},
      {"both fail", true, true, "relations.tsv.tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same files. The second case leaves a folder at relations.tsv.tmp;
    // if it stayed, the third would fail on the write instead of the deletion it means to test.
    fs::remove_all(dir_ / "entities");
    fs::create_directories(dir_ / "entities");
    fs::remove_all(dir_ / "relations.tsv.tmp");
    write("relations.tsv", "old relations");
    write("entities/a.md", "old a");
    write("entities/gone.md", "doomed");
    write("entities/also-gone.md", "doomed too");
    if (c.writeBlocked)
      fs::create_directories(dir_ / "relations.tsv.tmp/inside");
    // The folder occupies the name with .old added, yet the expected message names gone.md itself,
    // the file the caller asked to remove.
    if (c.removalBlocked)
      fs::create_directories(dir_ / "entities/gone.md.old/inside");
    std::map<std::string, std::string> before = tree();
    std::string message = testing::raisedMessage<IoError>([&] {
      FileChange change;
      change.writeInPiecesMeanwhile(at("relations.tsv"),
                                    [](const platform::AppendBytes& append) {
                                      append("new ");
                                      append("relations");
                                    });
      change.write(at("entities/a.md"), "new a");
      change.remove(at("entities/gone.md"));
      // Queued after the deletion that may be blocked: in the failing cases this file must be in
      // place afterwards too.
      change.remove(at("entities/also-gone.md"));
      change.commit();
    });
    if (c.raised.empty()) {
      EXPECT_EQ(message, "(no failure)") << c.name;
      std::map<std::string, std::string> after = tree();
      after.erase("schema.md");
      EXPECT_EQ(after, (std::map<std::string, std::string>{
                           {"entities", "/"},
                           {"entities/a.md", "new a"},
                           {"relations.tsv", "new relations"}}))
          << c.name;
    } else {
      EXPECT_EQ(message.rfind(at(c.raised) + ": ", 0), 0u)
          << c.name << ": " << message;
      EXPECT_EQ(tree(), before) << c.name;
    }
  }
}

// Given up before its commit, a change whose text is still being written
// leaves nothing once it is gone.
TEST_F(FileChangeTest, AWriteMadeMeanwhileAndGivenUpLeavesNothing) {
  write("relations.tsv", "old relations");
  std::map<std::string, std::string> before = tree();
  {
    FileChange change;
    change.writeInPiecesMeanwhile(at("relations.tsv"),
                                  [](const platform::AppendBytes& append) {
                                    // A million bytes in 1000 pieces make it likely that the scope
                                    // ends while the text is still being written. The check below
                                    // holds whichever finishes first.
                                    for (int i = 0; i < 1000; ++i)
                                      append(std::string(1000, 'x'));
                                  });
  }
  EXPECT_EQ(tree(), before);
  {
    FileChange change;
    change.writeInPiecesMeanwhile(
        at("relations.tsv"),
        [](const platform::AppendBytes& append) { append("new relations"); });
    // Covers the other moment of giving up: the text is complete but uncommitted, so the target
    // keeps its old bytes and the end of the scope must discard the new ones.
    change.finishWrites();
    // Written, but not in place.
    EXPECT_EQ(read(dir_ / "relations.tsv"), "old relations");
  }
  EXPECT_EQ(tree(), before);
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
