/*
 * Splits a program's words into a data directory and the words left for the command, and words the
 * failures around that. An empty directory passes through parsing and is refused only by
 * requireDirGiven, so commands that need none can still run.
 */
#include "cli/front_end.h"

#include "core/error.h"
#include "core/text.h"
#include "platform/platform.h"

namespace vetkar {

CommandLine takeDirOption(std::vector<std::string> words, std::string dir) {
  CommandLine line{std::move(dir), {}};
  for (size_t i = 0; i < words.size(); ++i) {
    std::string& word = words[i];
    if (word == "--dir") {
      if (i + 1 == words.size()) fail("--dir needs a path");
      line.dir = std::move(words[++i]);
    } else if (startsWith(word, "--dir=")) {
      // "--dir=" alone yields an empty path, which still replaces the environment's value.
      line.dir = word.substr(6);
    } else {
      line.arguments.push_back(std::move(word));
    }
  }
  return line;
}

CommandLine readCommandLine(int argc, char** argv) {
  return takeDirOption(
      platform::commandLineArguments(argc, argv),
      platform::environmentVariable("VETKAR_DIR").value_or(""));
}

bool asksForHelp(std::string_view word) {
  return word == "--help" || word == "-h";
}

bool asksForVersion(std::string_view word) {
  return word == "--version" || word == "-V";
}

void requireDirGiven(const std::string& dir) {
  if (dir.empty()) fail("no data dir: pass --dir <path> or set VETKAR_DIR");
}

std::string errorLine(std::string_view message) {
  return "vetkar: error: " + std::string(message);
}

}  // namespace vetkar
