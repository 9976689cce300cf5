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
#include "context/context.h"
#include "query/prefs.h"
// entity commands
#include "edit/entity_commands.h"
// relation editing, rm and merge
#include "edit/link.h"
#include "edit/merge.h"
#include "edit/rm.h"
// queries
#include "query/find.h"
#include "query/path.h"
#include "query/rel.h"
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
    {"context", false,
     [](CommandCall& call) {
       return contextCommand(call.store, call.currentDirectory);
     }},
    {"prefs", false,
     [](CommandCall& call) {
       return prefs(call.store, call.currentDirectory);
     }},
    // entity commands
    {"new", true,
     [](CommandCall& call) {
       requireArgs(call.arguments, 2, "new <id> <type> [label]");
       return newEntity(call.store, call.arguments[1], call.arguments[2],
                        joinArguments(call.arguments, 3));
     }},
    {"label", true,
     [](CommandCall& call) {
       requireArgs(call.arguments, 2, "label <id> <new label>");
       return labelEntity(call.store, call.arguments[1],
                          joinArguments(call.arguments, 2));
     }},
    {"alias", true,
     [](CommandCall& call) {
       requireArgs(call.arguments, 2, "alias <id> <alias>");
       return addAlias(call.store, call.arguments[1],
                       joinArguments(call.arguments, 2));
     }},
    {"unalias", true,
     [](CommandCall& call) {
       requireArgs(call.arguments, 2, "unalias <id> <alias>");
       return removeAlias(call.store, call.arguments[1],
                          joinArguments(call.arguments, 2));
     }},
    // relation editing, rm and merge
    {"link", true,
     [](CommandCall& call) {
       const std::vector<std::string>& a = call.arguments;
       requireArgs(a, 2, "link <s> [verb] <o> [note]");
       if (a.size() == 3) return link(call.store, a[1], "relates-to", a[2], "");
       return link(call.store, a[1], a[2], a[3], joinArguments(a, 4));
     }},
    {"unlink", true,
     [](CommandCall& call) {
       const std::vector<std::string>& a = call.arguments;
       requireArgs(a, 3, "unlink <s> <verb> <o>");
       return unlink(call.store, a[1], a[2], a[3]);
     }},
    {"rm", true,
     [](CommandCall& call) {
       requireArgs(call.arguments, 1, "rm <id> [--cascade]");
       RmArguments parsed = parseRmArguments(call.arguments);
       return rm(call.store, parsed.id, parsed.cascade);
     }},
    {"merge", true,
     [](CommandCall& call) {
       const std::vector<std::string>& a = call.arguments;
       requireArgs(a, 2, "merge <from> <into>");
       return merge(call.store, a[1], a[2]);
     }},
    // queries
    {"rel", false,
     [](CommandCall& call) {
       requireArgs(call.arguments, 1, "rel <id>");
       return rel(call.store, call.arguments[1]);
     }},
    {"who", false,
     [](CommandCall& call) {
       requireArgs(call.arguments, 2, "who <verb> <id>");
       return who(call.store, call.arguments[1], call.arguments[2]);
     }},
    {"find", false,
     [](CommandCall& call) {
       requireArgs(call.arguments, 1, "find <text>");
       return find(call.store, joinArguments(call.arguments, 1));
     }},
    {"path", false,
     [](CommandCall& call) {
       requireArgs(call.arguments, 2, "path <a> <b> [maxdepth=4]");
       int64_t maxdepth =
           call.arguments.size() > 3 ? parseMaxDepth(call.arguments[3]) : 4;
       return path(call.store, call.arguments[1], call.arguments[2], maxdepth);
     }},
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
  // The entities folder is the gate that lets a waiting writer in before
  // readers that come after it.
  auto lock = platform::lockDirectory(
      dir, platform::joinPath(dir, "entities"),
      exclusive ? platform::LockMode::exclusive : platform::LockMode::shared,
      kLockTimeoutMilliseconds);
  if (!lock) fail("data dir is locked by another vetkar process: " + dir);
  return lock;
}

// lint changes files only when it cleans.
bool mayWrite(const Command* command,
              const std::vector<std::string>& arguments) {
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
  runOnStore(
      dir, mayWrite(command, arguments),
      [&](Store& store) {
        if (command == nullptr)
          fail("unknown command: " + arguments[0] + " (try --help)");
        CommandCall call{store, arguments, currentDirectory, result.status};
        return command->handler(call);
      },
      result);
}

void runOnStore(const std::string& dir, bool exclusive,
                const std::function<std::string(Store&)>& handler,
                RunResult& result) {
  std::unique_ptr<platform::DirectoryLock> lock;
  // A missing directory is loadStore's to report.
  if (platform::isDirectory(dir)) lock = lockDataDir(dir, exclusive);
  Store store = loadStore(dir);
  try {
    result.output = handler(store);
  } catch (const VetkarError&) {
    result.warnings = std::move(store.warnings);
    throw;
  }
  result.warnings = std::move(store.warnings);
}

}  // namespace vetkar
