#include "cli/run.h"

#include <memory>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/front_end.h"
#include "cli/help.h"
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

// "unknown command: " + word + " (try --help)", and on a line of its own the
// commands it is a slip for, if any.
std::string unknownCommandMessage(const std::string& word) {
  std::string message = "unknown command: " + word + " (try --help)";
  std::vector<std::string_view> similar = similarCommands(word);
  for (size_t i = 0; i < similar.size(); ++i) {
    message += i == 0                    ? "\n  did you mean "
               : i + 1 == similar.size() ? " or "
                                         : ", ";
    message += similar[i];
  }
  if (!similar.empty()) message += "?";
  return message;
}

// A help option anywhere after the command word asks about the command, so
// that "new x person --help" explains new instead of labelling x "--help".
bool asksForCommandHelp(const CommandRow& row,
                        const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments[0] != row.name) return false;
  for (size_t i = 1; i < arguments.size(); ++i)
    if (asksForHelp(arguments[i])) return true;
  return false;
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
  // Nothing else on a line that asks for a command's help counts; the
  // option spellings of help and version are no command word.
  if (row != nullptr && asksForCommandHelp(*row, arguments)) {
    result.output = commandHelpText(*row);
    return;
  }
  std::string input;
  auto call = [&](Store* store) {
    // No word at all reaches help, which needs nothing.
    if (row->needed > 0) requireArgs(arguments, row->needed, row->usage);
    CommandCall call{*row,  arguments,     dir,  currentDirectory,
                     store, result.status, input};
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
  if (row != nullptr && row->readsInput) {
    // Arguments that cannot run are refused before waiting for the input.
    requireArgs(arguments, row->needed, row->usage);
    input = platform::readAllStandardInput();
  }
  runOnStore(
      dir, row != nullptr && needsExclusiveLock(*row, arguments),
      [&](Store& store) {
        // Only now, so that a broken data directory is reported first.
        if (row == nullptr) fail(unknownCommandMessage(arguments[0]));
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
