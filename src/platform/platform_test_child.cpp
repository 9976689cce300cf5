// A child for the platform tests: `child <status> [args...]` prints "out" on
// standard output and "err" on standard error, then its current directory and
// every further argument in brackets, one per line, and exits with <status>.
// It reads its arguments the way vetkar does, so what it prints is what
// vetkar would have seen.

#include <string>
#include <vector>

#include "platform/platform.h"

int main(int argc, char** argv) {
  using namespace vetkar;
  std::vector<std::string> arguments =
      platform::commandLineArguments(argc, argv);
  platform::writeStandardOutput("out\n");
  platform::writeStandardError("err\n");
  std::string report = "dir:" + platform::currentDirectory() + "\n";
  for (size_t i = 1; i < arguments.size(); ++i)
    report += "[" + arguments[i] + "]\n";
  platform::writeStandardOutput(report);
  return arguments.empty() ? 2 : std::stoi(arguments[0]);
}
