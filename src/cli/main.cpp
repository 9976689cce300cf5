// vetkar's front end: the only code of the command-line tool that prints and
// sets the exit status. Its command line and VETKAR_DIR come through
// readCommandLine, which vetkar-mcp reads its own with.

#include <exception>
#include <string>
#include <vector>

#include "cli/front_end.h"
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

void printError(const char* message) {
  vetkar::platform::writeStandardError(vetkar::errorLine(message) + "\n");
}

int runFrontEnd(int argc, char** argv) {
  using namespace vetkar;
  RunResult result;
  try {
    CommandLine line = readCommandLine(argc, argv);
    std::string currentDirectory = platform::currentDirectory();
    run(line.dir, line.arguments, currentDirectory, result);
  } catch (const VetkarError& error) {
    keepUntilExit(result);
    printWarnings(result.warnings);
    printError(error.what());
    return 1;
  } catch (const std::exception& error) {
    keepUntilExit(result);
    printError(error.what());
    return 1;
  }
  keepUntilExit(result);
  printWarnings(result.warnings);
  // Written as two pieces rather than joined: an output of many megabytes
  // is not copied for its last byte.
  platform::writeStandardOutput(result.output);
  platform::writeStandardOutput("\n");
  return result.status;
}

}  // namespace

int main(int argc, char** argv) { return runFrontEnd(argc, argv); }
