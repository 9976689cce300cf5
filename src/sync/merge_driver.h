#pragma once

// `vetkar merge-driver relations|entity <ancestor> <ours> <theirs> [path]`,
// in git's convention for a merge driver (%O %A %B %P): the merged text
// replaces <ours>, and the exit status is 0 for a clean merge and 1 when
// conflicts are left in it.

#include <string>
#include <vector>

namespace vetkar {

struct DriverRun {
  std::string output;  // one line on what was done
  bool conflicted = false;
};

// `arguments` are those after "merge-driver". `usage` is what a wrong kind
// of file reports. Raises VetkarError, and IoError for a file it cannot read
// or write; <ours> is then as git left it.
DriverRun runMergeDriver(const std::vector<std::string>& arguments,
                         const std::string& usage);

}  // namespace vetkar
