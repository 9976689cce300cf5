#include "lint/lint_run.h"

#include "core/text.h"
#include "lint/clean.h"
#include "lint/suggest.h"

namespace vetkar {

LintRun runLint(Store& store, bool clean, bool suggest) {
  LintRun run;
  if (clean) {
    run.cleaned = true;
    run.changes = lintCleanChanges(store);
  }
  run.report = lintReport(store);
  if (suggest) {
    run.suggested = true;
    run.suggestions = lintSuggestions(store);
  }
  return run;
}

std::string formatLintRun(const LintRun& run) {
  std::vector<std::string> pieces;
  if (run.cleaned) pieces.push_back(formatCleanChanges(run.changes));
  pieces.push_back(run.report.text);
  if (run.suggested)
    pieces.push_back("suggestions:\n" + formatSuggestions(run.suggestions));
  return join(pieces, "\n");
}

}  // namespace vetkar
