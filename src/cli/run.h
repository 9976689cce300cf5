#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/model.h"
#include "platform/platform.h"

namespace vetkar {

struct RunResult {
  std::string output;
  int status = 0;
  std::vector<std::string> warnings;
  // The Store the command ran on, left here so that a front end about to
  // exit can let the process end with it instead of freeing it piece by
  // piece. Files written are already closed and synced.
  std::unique_ptr<Store> store;
};

// Dispatches one command. `dir` is the data directory as given (maybe empty),
// `arguments` the command word and its arguments with the --dir options
// removed. Fills `result` as it goes, so that the warnings gathered before a
// VetkarError are there for the front end to print; raises VetkarError and
// IoError.
void run(const std::string& dir, const std::vector<std::string>& arguments,
         const std::string& currentDirectory, RunResult& result);

// Locks the data directory (exclusively when `exclusive`, else shared) for
// as long as `handler` runs on the Store loaded from it, and puts the
// handler's output and the Store's warnings into `result`, the warnings also
// when the handler raises, and the Store into result.store. run() uses it
// for every row that loads the Store; other front ends use it for operations
// of their own.
void runOnStore(const std::string& dir, bool exclusive,
                const std::function<std::string(Store&)>& handler,
                RunResult& result);

// Holds the lock of the data directory `dir` (exclusive or shared) for as
// long as the result lives; waits a while for another vetkar process to let
// go, then raises.
std::unique_ptr<platform::DirectoryLock> lockDataDir(const std::string& dir,
                                                     bool exclusive);

}  // namespace vetkar
