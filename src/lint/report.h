#pragma once

// The consistency report of lint: load problems, relations that break the
// verb rules, dangling, duplicate and self relations, cycles, and entities
// that nothing links to or that disagree with their file or the schema.

#include <cstddef>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/worker_pool.h"
#include "lint/entity_index.h"

namespace vetkar {

// One line of the report: the file it is about ("" when the text names it),
// the line of that file (0 when it is about no one line) and the text after
// "error: " or "warning: ".
struct LintFinding {
  std::string file;
  std::string text;
  size_t line = 0;
};

struct LintReport {
  std::string text;  // "error: " lines, "warning: " lines, then the counts
  size_t errors = 0;
  size_t warnings = 0;
  std::vector<LintFinding> errorFindings;  // in the order of the text
  std::vector<LintFinding> warningFindings;
};

// Reads the Store and changes nothing. The text ends with the line
// "<n> errors, <m> warnings" and has no line break after it.
LintReport lintReport(const Store& store);
// The same with the index, the ends of store.relations in it (or none, to
// look each id up in the index as it goes), and the threads at hand.
// `savedOrder` tells that every relation's triple is known to come after the
// one before it (so none is a duplicate).
LintReport lintReport(const Store& store, const EntityIndex& index,
                      const RelationEnds& ends, WorkerPool& pool,
                      bool savedOrder = false);

}  // namespace vetkar
