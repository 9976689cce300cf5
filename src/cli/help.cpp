#include "cli/help.h"

#include <algorithm>
#include <string>

#include "cli/commands.h"
#include "cli/version.h"
#include "core/text.h"

namespace vetkar {

namespace {

// The summaries start in this column (counted from 0), below one another.
constexpr size_t kSummaryColumn = 32;
constexpr std::string_view kIndent = "  ";

std::string buildHelpText() {
  std::string text =
      "vetkar - file-based knowledge-graph memory for LLM agents\n"
      "\n"
      "usage: vetkar [--dir <path>] <command> [args]\n"
      "  data dir: --dir <path> or env VETKAR_DIR (required)\n"
      "\n"
      "commands:\n";
  for (const CommandRow& row : commandTable()) {
    if (row.summary.empty()) continue;
    std::string left = std::string(kIndent) + std::string(row.usage);
    // A usage too long for its column still keeps one space before the
    // summary.
    left.resize(std::max(kSummaryColumn, left.size() + 1), ' ');
    for (std::string_view line : splitLines(row.summary)) {
      text += left;
      text += line;
      text += '\n';
      left.assign(kSummaryColumn, ' ');
    }
  }
  text += std::string(kIndent) + "--help, --version\n";
  return text;
}

}  // namespace

std::string_view helpText() {
  static const std::string kText = buildHelpText();
  return kText;
}

std::string_view versionText() {
  static const std::string kText = "vetkar " + std::string(kVersion);
  return kText;
}

}  // namespace vetkar
