// The front end: the only code that reads the command line and the
// environment's VETKAR_DIR, prints, and sets the exit status.

#include <exception>
#include <string>
#include <vector>

#include "cli/run.h"
#include "core/error.h"
#include "platform/platform.h"

// The process ends right after a command: the system takes back a large
// Store's memory at once, where freeing it would visit every string in it.
// Held by a global, it is still reachable, so no leak to a leak checker.
vetkar::Store* storeKeptUntilExit = nullptr;

namespace {

void printWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings)
    vetkar::platform::writeStandardError("warning: " + warning + "\n");
}

void keepUntilExit(vetkar::RunResult& result) {
  if (result.store) storeKeptUntilExit = result.store.release();
}

int runFrontEnd(int argc, char** argv) {
  using namespace vetkar;
  std::string dir = platform::environmentVariable("VETKAR_DIR").value_or("");
  std::vector<std::string> commandLine =
      platform::commandLineArguments(argc, argv);
  std::vector<std::string> arguments;
  for (size_t i = 0; i < commandLine.size(); ++i) {
    std::string& argument = commandLine[i];
    if (argument == "--dir") {
      if (i + 1 == commandLine.size()) {
        platform::writeStandardError("vetkar: error: --dir needs a path\n");
        return 1;
      }
      dir = std::move(commandLine[++i]);
    } else if (argument.rfind("--dir=", 0) == 0) {
      dir = argument.substr(6);
    } else {
      arguments.push_back(std::move(argument));
    }
  }

  RunResult result;
  try {
    std::string currentDirectory = platform::currentDirectory();
    run(dir, arguments, currentDirectory, result);
  } catch (const VetkarError& error) {
    keepUntilExit(result);
    printWarnings(result.warnings);
    platform::writeStandardError(std::string("vetkar: error: ") + error.what() +
                                 "\n");
    return 1;
  } catch (const std::exception& error) {
    keepUntilExit(result);
    platform::writeStandardError(std::string("vetkar: error: ") + error.what() +
                                 "\n");
    return 1;
  }
  keepUntilExit(result);
  printWarnings(result.warnings);
  platform::writeStandardOutput(result.output + "\n");
  return result.status;
}

}  // namespace

int main(int argc, char** argv) { return runFrontEnd(argc, argv); }
