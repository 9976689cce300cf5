#pragma once

#include <string>
#include <string_view>

namespace vetkar {

// The text of --help: the command table's listed rows in its order, usage on
// the left and summary on the right; every line ends in "\n".
std::string_view helpText();

struct CommandRow;

// What `vetkar help <command>` prints for the row: "usage: vetkar " and its
// usage, its details, what it needs of the data directory and its exit
// status, with no line feed after the last line (the front end adds one).
std::string commandHelpText(const CommandRow& row);

// "vetkar " and the version the build was configured with.
std::string_view versionText();

}  // namespace vetkar
