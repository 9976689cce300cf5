#pragma once

// What the two programs, vetkar and vetkar-mcp, share before and after a
// command runs: where the data directory comes from, and how a failure is
// shown.

#include <string>
#include <string_view>
#include <vector>

namespace vetkar {

struct CommandLine {
  std::string dir;                     // the data directory, maybe empty
  std::vector<std::string> arguments;  // the words left for the command
};

// Takes every "--dir <path>" and "--dir=<path>" out of `words` (the
// program's arguments after its name), wherever they stand; each one
// replaces `dir`, which comes in as the environment's VETKAR_DIR. "--dir"
// takes the next word whatever it looks like. Raises "--dir needs a path"
// when "--dir" is the last word.
CommandLine takeDirOption(std::vector<std::string> words, std::string dir);

// takeDirOption on this program's arguments and the environment's
// VETKAR_DIR.
CommandLine readCommandLine(int argc, char** argv);

// The option spellings both programs answer without a data directory.
bool asksForHelp(std::string_view word);     // "--help" or "-h"
bool asksForVersion(std::string_view word);  // "--version" or "-V"

// Raises the "no data dir" refusal when `dir` is empty: no option and no
// environment variable named one.
void requireDirGiven(const std::string& dir);

// "vetkar: error: " + message: how every failure is shown, by both programs.
std::string errorLine(std::string_view message);

}  // namespace vetkar
