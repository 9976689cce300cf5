#pragma once

#include <string_view>

namespace vetkar {

// The text of --help: the command table's listed rows in its order, usage on
// the left and summary on the right; every line ends in "\n".
std::string_view helpText();

// "vetkar " and the version the build was configured with.
std::string_view versionText();

}  // namespace vetkar
