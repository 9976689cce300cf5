#include "cli/run.h"

#include <memory>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/front_end.h"
#include "core/error.h"
#include "core/model.h"
#include "platform/platform.h"
#include "store/store.h"

namespace vetkar {

namespace {

// How long a command waits for another vetkar process to release the data
// directory before it gives up.
constexpr int kLockTimeoutMilliseconds = 10000;

// The row a command word names; the option spellings of help and version
// name theirs, and no word at all asks for help.
const CommandRow* commandFor(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return findCommand("help");
  const std::string& word = arguments[0];
  if (asksForHelp(word)) return findCommand("help");
  if (asksForVersion(word)) return findCommand("version");
  return findCommand(word);
}

}  // namespace

std::unique_ptr<platform::DirectoryLock> lockDataDir(const std::string& dir,
                                                     bool exclusive) {
  // The entities folder is the gate that lets a waiting writer in before
  // readers that come after it.
  auto lock = platform::lockDirectory(
      dir, platform::joinPath(dir, "entities"),
      exclusive ? platform::LockMode::exclusive : platform::LockMode::shared,
      kLockTimeoutMilliseconds);
  if (!lock) fail("data dir is locked by another vetkar process: " + dir);
  return lock;
}

void run(const std::string& dir, const std::vector<std::string>& arguments,
         const std::string& currentDirectory, RunResult& result) {
  const CommandRow* row = commandFor(arguments);
  auto call = [&](Store* store) {
    // No word at all reaches help, which needs nothing.
    if (row->needed > 0) requireArgs(arguments, row->needed, row->usage);
    CommandCall call{*row,  arguments,    dir, currentDirectory,
                     store, result.status};
    return row->handler(call);
  };
  if (row != nullptr && row->access == Access::noDataDir) {
    result.output = call(nullptr);
    return;
  }
  requireDirGiven(dir);
  if (row != nullptr && row->access == Access::dataDir) {
    result.output = call(nullptr);
    return;
  }
  runOnStore(
      dir, row != nullptr && needsExclusiveLock(*row, arguments),
      [&](Store& store) {
        // Only now, so that a broken data directory is reported first.
        if (row == nullptr)
          fail("unknown command: " + arguments[0] + " (try --help)");
        return call(&store);
      },
      result);
}

void runOnStore(const std::string& dir, bool exclusive,
                const std::function<std::string(Store&)>& handler,
                RunResult& result) {
  std::unique_ptr<platform::DirectoryLock> lock;
  // A missing directory is loadStore's to report.
  if (platform::isDirectory(dir)) lock = lockDataDir(dir, exclusive);
  result.store = std::make_unique<Store>(loadStore(dir));
  Store& store = *result.store;
  try {
    result.output = handler(store);
  } catch (const VetkarError&) {
    result.warnings = std::move(store.warnings);
    throw;
  }
  result.warnings = std::move(store.warnings);
}

}  // namespace vetkar
