// The front end: the only code that reads the command line and the
// environment's VETKAR_DIR, prints, and sets the exit status.

#include <exception>
#include <string>
#include <vector>

#include "cli/run.h"
#include "core/error.h"
#include "platform/platform.h"

namespace {

void printWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings)
    vetkar::platform::writeStandardError("warning: " + warning + "\n");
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
    printWarnings(result.warnings);
    platform::writeStandardError(std::string("vetkar: error: ") + error.what() +
                                 "\n");
    return 1;
  } catch (const std::exception& error) {
    platform::writeStandardError(std::string("vetkar: error: ") + error.what() +
                                 "\n");
    return 1;
  }
  printWarnings(result.warnings);
  platform::writeStandardOutput(result.output + "\n");
  return result.status;
}

}  // namespace

int main(int argc, char** argv) { return runFrontEnd(argc, argv); }
