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

// What a run of the row needs of the data directory and may do to it.
std::string_view dataDirLine(Access access) {
  switch (access) {
    case Access::noDataDir:
      return "data dir: not needed";
    case Access::dataDir:
    case Access::writes:
      return "data dir: required (--dir <path> or VETKAR_DIR)";
    case Access::reads:
      return "data dir: required (--dir <path> or VETKAR_DIR), read only";
    case Access::writesWithClean:
      return "data dir: required (--dir <path> or VETKAR_DIR), changed only "
             "with --clean";
  }
  return "";
}

}  // namespace

std::string commandHelpText(const CommandRow& row) {
  std::string text = "usage: vetkar " + std::string(row.usage) + "\n\n";
  for (std::string_view line : splitLines(row.details)) {
    text += line;
    text += '\n';
  }
  text += "\n";
  text += dataDirLine(row.access);
  text += "\nexit status: ";
  text += row.exitStatus.empty() ? kFailureExitStatus : row.exitStatus;
  return text;
}

std::string_view helpText() {
  static const std::string kText = buildHelpText();
  return kText;
}

std::string_view versionText() {
  static const std::string kText = "vetkar " + std::string(kVersion);
  return kText;
}

}  // namespace vetkar
