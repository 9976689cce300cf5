#pragma once

// One run of the lint command: the clean-up when asked for, the report of
// the data as it then is, and the review suggestions when asked for.

#include <string>
#include <vector>

#include "core/model.h"
#include "lint/report.h"

namespace vetkar {

struct LintRun {
  bool cleaned = false;
  std::vector<std::string> changes;  // of the clean-up
  LintReport report;
  bool suggested = false;
  std::vector<std::string> suggestions;
};

// The clean-up runs first, so the report describes the cleaned data. Only
// `clean` changes the Store and its files.
LintRun runLint(Store& store, bool clean, bool suggest);

// The command's output: each part that ran, in order.
std::string formatLintRun(const LintRun& run);

}  // namespace vetkar
