#pragma once

// git as a child process, made unable to wait for a person: no editor, no
// pager, no prompt for a password. Never through a shell.

#include <string>
#include <vector>

namespace vetkar {

struct GitResult {
  int status = 0;
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Runs `git <arguments>` in `directory`. Raises "git could not be run (is it
// installed?)" when it cannot be started.
GitResult runGit(const std::string& directory,
                 const std::vector<std::string>& arguments);

// runGit that raises on a non-zero status: "git <first argument>: " + what
// git wrote to standard error. Returns the output with its ends trimmed.
std::string gitOutput(const std::string& directory,
                      const std::vector<std::string>& arguments);

// Merges the three files line by line with `git merge-file`, as git merges a
// text file: the result replaces `ours`, conflicts between markers labelled
// ours and theirs. Returns whether conflicts were left. Raises when git
// fails (a binary file, a file it cannot read).
bool mergeFileAsText(const std::string& ours, const std::string& ancestor,
                     const std::string& theirs);

}  // namespace vetkar
