#pragma once

// The consistency report of lint: load problems, relations that break the
// verb rules, dangling, duplicate and self relations, cycles, and entities
// that nothing links to or that disagree with their file or the schema.

#include <cstddef>
#include <string>
#include <vector>

#include "core/model.h"

namespace vetkar {

struct LintReport {
  std::string text;  // "error: " lines, "warning: " lines, then the counts
  size_t errors = 0;
  size_t warnings = 0;
  std::vector<std::string> errorMessages;  // in the order of the text
  std::vector<std::string> warningMessages;
};

// Reads the Store and changes nothing. The text ends with the line
// "<n> errors, <m> warnings" and has no line break after it.
LintReport lintReport(const Store& store);

}  // namespace vetkar
