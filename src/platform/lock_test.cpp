// The directory lock through the platform interface. Locks belong to an open
// descriptor, so one process can play several vetkar runs.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "platform/platform.h"

namespace vetkar::platform {
namespace {

namespace fs = std::filesystem;

// Gives a test an empty directory named after it, so two tests of this fixture never contend for
// one lock.
class LockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        (fs::temp_directory_path() /
         ("vetkar-lock-test-" +
          std::string(
              ::testing::UnitTest::GetInstance()->current_test_info()->name())))
            .string();
    // A run that broke off before TearDown leaves its folder behind. It must go first, because a
    // stray file would fail the check that the directory is still empty.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string dir_;
};

using Clock = std::chrono::steady_clock;

long millisecondsSince(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() -
                                                            start)
          .count());
}

TEST_F(LockTest, OneWriterOrManyReaders) {
  auto writer = lockDirectory(dir_, LockMode::exclusive, 0);
  ASSERT_NE(writer, nullptr);
  Clock::time_point start = Clock::now();
  EXPECT_EQ(lockDirectory(dir_, LockMode::shared, 300), nullptr);
  long waited = millisecondsSince(start);
  // The cast in millisecondsSince drops fractions, so a wait of 299.9 ms counts as 299 and fails.
  // The upper bound only leaves room for a busy machine.
  EXPECT_GE(waited, 300);
  EXPECT_LT(waited, 2000);
  EXPECT_EQ(lockDirectory(dir_, LockMode::exclusive, 0), nullptr);
  writer.reset();

  auto reader = lockDirectory(dir_, LockMode::shared, 0);
  auto another = lockDirectory(dir_, LockMode::shared, 0);
  EXPECT_NE(reader, nullptr);
  EXPECT_NE(another, nullptr);
  EXPECT_EQ(lockDirectory(dir_, LockMode::exclusive, 100), nullptr);
  reader.reset();
  another.reset();
  EXPECT_NE(lockDirectory(dir_, LockMode::exclusive, 0), nullptr);
  // No lock file: the directory itself carries the lock.
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(LockTest, WaiterGetsTheLockWhenItIsReleased) {
  auto writer = lockDirectory(dir_, LockMode::exclusive, 0);
  ASSERT_NE(writer, nullptr);
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    writer.reset();
  });
  Clock::time_point start = Clock::now();
  auto waiter = lockDirectory(dir_, LockMode::exclusive, 5000);
  long waited = millisecondsSince(start);
  releaser.join();
  EXPECT_NE(waiter, nullptr);
  // The releaser may have begun its 200 ms sleep before the clock was read, so the wait seen here
  // can be a little shorter. The bound allows 50 ms for that.
  EXPECT_GE(waited, 150);
  EXPECT_LT(waited, 2000);
}

#ifdef SIGALRM
// Serves as a recognisable handler to compare with. SIGALRM's default action would end the
// process.
void countAlarm(int) {}

TEST_F(LockTest, WaitingLeavesTheAlarmSignalAsItWas) {
  auto writer = lockDirectory(dir_, LockMode::exclusive, 0);
  std::signal(SIGALRM, countAlarm);
  EXPECT_EQ(lockDirectory(dir_, LockMode::shared, 120), nullptr);
  // std::signal returns the handler it replaces, so this one call both checks that countAlarm
  // survived the wait and puts the default back.
  EXPECT_EQ(std::signal(SIGALRM, SIG_DFL), countAlarm);
}
#endif

TEST_F(LockTest, MissingDirectoryIsAnError) {
  // The call must throw, since nullptr already means that the time ran out.
  EXPECT_ANY_THROW(lockDirectory(dir_ + "/missing", LockMode::shared, 0));
}

}  // namespace
}  // namespace vetkar::platform
