#include "cli/run.h"

#include <memory>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/help.h"
#include "core/error.h"
#include "core/model.h"
#include "platform/platform.h"
#include "store/store.h"
// context and preferences
// entity commands
// relation editing, rm and merge
// queries
// lint
#include "core/text.h"
#include "lint/clean.h"
#include "lint/report.h"
#include "lint/suggest.h"

namespace vetkar {

namespace {

// How long a command waits for another vetkar process to release the data
// directory before it gives up.
constexpr int kLockTimeoutMilliseconds = 10000;

struct CommandCall {
  Store& store;
  const std::vector<std::string>& arguments;  // [0] is the command word
  const std::string& currentDirectory;
  int& status;
};

struct Command {
  std::string_view name;
  // Whether the command may change files: it then holds the directory lock
  // exclusively instead of shared.
  bool writes;
  std::string (*handler)(CommandCall& call);
};

// One row per command. A row checks its arguments (requireArgs and the
// parsers of cli/arguments.h) and calls its handler, for example:
//   {"label", true,
//    [](CommandCall& call) {
//      requireArgs(call.arguments, 2, "label <id> <new label>");
//      return labelEntity(call.store, call.arguments[1],
//                         joinArguments(call.arguments, 2));
//    }},
const std::vector<Command> kCommands = {
    // context and preferences
    // entity commands
    // relation editing, rm and merge
    // queries
    // lint
    {"lint", false,
     [](CommandCall& call) {
       LintArguments options = parseLintArguments(call.arguments);
       std::vector<std::string> pieces;
       // The clean-up runs first, so the report describes the cleaned data.
       if (options.clean) pieces.push_back(lintClean(call.store));
       LintReport report = lintReport(call.store);
       pieces.push_back(std::move(report.text));
       if (options.suggest)
         pieces.push_back("suggestions:\n" + lintSuggest(call.store));
       if (report.errors > 0) call.status = 1;
       return join(pieces, "\n");
     }},
};

const Command* findCommand(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

std::unique_ptr<platform::DirectoryLock> lockDataDir(const std::string& dir,
                                                    bool exclusive) {
  auto lock = platform::lockDirectory(
      dir, exclusive ? platform::LockMode::exclusive : platform::LockMode::shared,
      kLockTimeoutMilliseconds);
  if (!lock) fail("data dir is locked by another vetkar process: " + dir);
  return lock;
}

// lint changes files only when it cleans.
bool mayWrite(const Command* command, const std::vector<std::string>& arguments) {
  if (command == nullptr) return false;
  if (command->name == "lint") {
    for (const std::string& argument : arguments)
      if (argument == "--clean") return true;
    return false;
  }
  return command->writes;
}

}  // namespace

void run(const std::string& dir, const std::vector<std::string>& arguments,
         const std::string& currentDirectory, RunResult& result) {
  if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h" ||
      arguments[0] == "help") {
    result.output = helpText();
    return;
  }
  if (arguments[0] == "--version" || arguments[0] == "-V" ||
      arguments[0] == "version") {
    result.output = versionText();
    return;
  }
  if (dir.empty()) fail("no data dir: pass --dir <path> or set VETKAR_DIR");

  std::unique_ptr<platform::DirectoryLock> lock;
  if (arguments[0] == "init") {
    platform::createDirectories(dir);
    lock = lockDataDir(dir, true);
    result.output = initStore(dir);
    return;
  }

  const Command* command = findCommand(arguments[0]);
  // A missing directory is loadStore's to report.
  if (platform::isDirectory(dir)) lock = lockDataDir(dir, mayWrite(command, arguments));
  Store store = loadStore(dir);
  if (command == nullptr)
    fail("unknown command: " + arguments[0] + " (try --help)");

  CommandCall call{store, arguments, currentDirectory, result.status};
  try {
    result.output = command->handler(call);
  } catch (const VetkarError&) {
    result.warnings = std::move(store.warnings);
    throw;
  }
  result.warnings = std::move(store.warnings);
}

}  // namespace vetkar
