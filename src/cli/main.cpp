// The front end: the only code that reads the command line and the
// environment's VETKAR_DIR, prints, and sets the exit status.

#include <exception>
#include <string>
#include <vector>

#include "cli/front_end.h"
#include "cli/run.h"
#include "core/error.h"
#include "platform/platform.h"

namespace {

void printWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings)
    vetkar::platform::writeStandardError("warning: " + warning + "\n");
}

void printError(const char* message) {
  vetkar::platform::writeStandardError(vetkar::errorLine(message) + "\n");
}

int runFrontEnd(int argc, char** argv) {
  using namespace vetkar;
  RunResult result;
  try {
    CommandLine line =
        takeDirOption(platform::commandLineArguments(argc, argv),
                      platform::environmentVariable("VETKAR_DIR").value_or(""));
    std::string currentDirectory = platform::currentDirectory();
    run(line.dir, line.arguments, currentDirectory, result);
  } catch (const VetkarError& error) {
    printWarnings(result.warnings);
    printError(error.what());
    return 1;
  } catch (const std::exception& error) {
    printError(error.what());
    return 1;
  }
  printWarnings(result.warnings);
  platform::writeStandardOutput(result.output + "\n");
  return result.status;
}

}  // namespace

int main(int argc, char** argv) { return runFrontEnd(argc, argv); }
