#pragma once

#include <string_view>

namespace vetkar {

// The text of --help: 31 lines, each ending in "\n".
std::string_view helpText();
std::string_view versionText();

}  // namespace vetkar
