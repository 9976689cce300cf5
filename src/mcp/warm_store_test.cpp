#include "mcp/warm_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/error.h"
#include "store/testing.h"

namespace vetkar::mcp {
namespace {

using WarmStoreTest = testing::DataDirTest;

const char kAlice[] = "---\nid: alice\ntype: person\nlabel: Alice\n---\n";

TEST_F(WarmStoreTest, KeptOnlyWhileNoFileChanged) {
  write("entities/alice.md", kAlice);
  // Files changed within the last two seconds are not trusted to show the
  // next change in their stamps; let these settle.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));

  WarmStore warm;
  EXPECT_EQ(warm.get(dir()).entities.find("alice")->label, "Alice");
  EXPECT_FALSE(warm.reused());
  EXPECT_EQ(warm.get(dir()).entities.find("alice")->label, "Alice");
  EXPECT_TRUE(warm.reused());

  // A hand edit that keeps the size is still seen.
  std::string edited = kAlice;
  edited.replace(edited.find("Alice"), 5, "Alina");
  write("entities/alice.md", edited);
  EXPECT_EQ(warm.get(dir()).entities.find("alice")->label, "Alina");
  EXPECT_FALSE(warm.reused());
  // That load read a file changed a moment ago, so it is not kept.
  warm.get(dir());
  EXPECT_FALSE(warm.reused());

  warm.forget();
  warm.get(dir());
  EXPECT_FALSE(warm.reused());
}

TEST_F(WarmStoreTest, ReportsTheLoadsOwnErrorsEachTime) {
  std::filesystem::remove(dir_ / "schema.md");
  WarmStore warm;
  for (int i = 0; i < 2; ++i) EXPECT_THROW(warm.get(dir()), VetkarError);
}

}  // namespace
}  // namespace vetkar::mcp
