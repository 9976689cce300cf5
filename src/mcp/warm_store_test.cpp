#include "mcp/warm_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/error.h"
#include "store/testing.h"

namespace vetkar::mcp {
namespace {

using WarmStoreTest = testing::DataDirTest;

const char kAlice[] = "---\nid: alice\ntype: person\nlabel: Alice\n---\n";

// The settling time is a parameter so that neither case depends on how long
// the machine takes between two lines of the test.
TEST_F(WarmStoreTest, KeptOnlyWhileNoFileChanged) {
  write("entities/alice.md", kAlice);
  WarmStore warm(0);  // every file counts as settled at once
  EXPECT_EQ(warm.get(dir()).entities.find("alice")->label, "Alice");
  EXPECT_FALSE(warm.reused());
  EXPECT_EQ(warm.get(dir()).entities.find("alice")->label, "Alice");
  EXPECT_TRUE(warm.reused());

  // A hand edit that keeps the size is still seen. Its time is set apart
  // from the first write's, as a clock tick later would.
  std::string edited = kAlice;
  edited.replace(edited.find("Alice"), 5, "Alina");
  std::filesystem::path alice = dir_ / "entities" / "alice.md";
  auto written = std::filesystem::last_write_time(alice);
  write("entities/alice.md", edited);
  std::filesystem::last_write_time(alice, written - std::chrono::seconds(10));
  EXPECT_EQ(warm.get(dir()).entities.find("alice")->label, "Alina");
  EXPECT_FALSE(warm.reused());
  EXPECT_EQ(warm.get(dir()).entities.find("alice")->label, "Alina");
  EXPECT_TRUE(warm.reused());

  warm.forget();
  warm.get(dir());
  EXPECT_FALSE(warm.reused());
}

TEST_F(WarmStoreTest, ALoadOfFilesChangedAMomentAgoIsNotKept) {
  write("entities/alice.md", kAlice);
  WarmStore warm(int64_t{3600} * 1000 * 1000 * 1000);  // an hour
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(warm.get(dir()).entities.find("alice")->label, "Alice");
    EXPECT_FALSE(warm.reused());
  }
}

TEST_F(WarmStoreTest, ReportsTheLoadsOwnErrorsEachTime) {
  std::filesystem::remove(dir_ / "schema.md");
  WarmStore warm;
  for (int i = 0; i < 2; ++i) EXPECT_THROW(warm.get(dir()), VetkarError);
}

}  // namespace
}  // namespace vetkar::mcp
