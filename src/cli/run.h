#pragma once

#include <string>
#include <vector>

namespace vetkar {

struct RunResult {
  std::string output;
  int status = 0;
  std::vector<std::string> warnings;
};

// Dispatches one command. `dir` is the data directory as given (maybe empty),
// `arguments` the command word and its arguments with the --dir options
// removed. Fills `result` as it goes, so that the warnings gathered before a
// VetkarError are there for the front end to print; raises VetkarError and
// IoError.
void run(const std::string& dir, const std::vector<std::string>& arguments,
         const std::string& currentDirectory, RunResult& result);

}  // namespace vetkar
