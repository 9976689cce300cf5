#include "sync/git.h"

#include "core/error.h"
#include "core/text.h"
#include "platform/platform.h"

namespace vetkar {

GitResult runGit(const std::string& directory,
                 const std::vector<std::string>& arguments) {
  platform::ChildOptions options;
  options.workingDirectory = directory;
  options.separateErrors = true;
  // Every message git could open an editor for is given, and a prompt for
  // credentials fails at once instead of waiting on a terminal.
  options.environment = {{"GIT_TERMINAL_PROMPT", "0"},
                         {"GIT_MERGE_AUTOEDIT", "no"},
                         {"GIT_EDITOR", "true"},
                         {"GIT_PAGER", "cat"},
                         {"GCM_INTERACTIVE", "never"}};
  std::vector<std::string> command = {"git", "--no-pager"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  platform::ChildResult child = platform::runProgram(command, options);
  if (!child.started) fail("git could not be run (is it installed?)");
  return {child.status, std::move(child.output), std::move(child.errors)};
}

std::string gitOutput(const std::string& directory,
                      const std::vector<std::string>& arguments) {
  GitResult git = runGit(directory, arguments);
  if (git.status != 0) {
    std::string_view errors = trim(git.errors);
    fail("git " + arguments.front() + ": " +
         std::string(errors.empty() ? trim(git.output) : errors));
  }
  return std::string(trim(git.output));
}

bool mergeFileAsText(const std::string& ours, const std::string& ancestor,
                     const std::string& theirs) {
  GitResult git = runGit("", {"merge-file", "-L", "ours", "-L", "base", "-L",
                              "theirs", ours, ancestor, theirs});
  // The status counts the conflicts left; a negative one (255) is an error.
  if (git.status < 0 || git.status > 127)
    fail("git merge-file: " + std::string(trim(git.errors)));
  return git.status > 0;
}

}  // namespace vetkar
