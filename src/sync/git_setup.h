#pragma once

// `vetkar git-setup`: makes the git repository around a data directory merge
// it with vetkar's merge drivers.

#include <string>

namespace vetkar {

// Writes or completes dir/.gitattributes and dir/.gitignore (which keeps out
// the "*.tmp" and "*.old" files an interrupted write can leave), and registers
// both drivers in the repository's config to run `program`. Lines of the user's
// own in either file stay. Outside a git work tree fails before writing
// anything. The caller holds the data directory's lock exclusively. Returns one
// line per file and driver.
std::string gitSetup(const std::string& dir, const std::string& program);

}  // namespace vetkar
