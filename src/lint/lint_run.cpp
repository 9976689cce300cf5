#include "lint/lint_run.h"

#include <future>
#include <memory>
#include <utility>

#include "core/chunks.h"
#include "core/worker_pool.h"
#include "lint/clean.h"
#include "lint/entity_index.h"
#include "lint/suggest.h"

namespace vetkar {

LintRun runLint(Store& store, bool clean, bool suggest) {
  LintRun run;
  WorkerPool& pool = sharedPool();
  CleanCarry carried;
  if (clean) {
    run.cleaned = true;
    run.changes = lintCleanChanges(store, pool, &carried);
  }
  // The commit's renames, deletions and syncs mostly wait for the disk, and
  // the report only reads the Store, which the clean-up has changed
  // already: the two go on at once. A failed commit still raises, so
  // nothing is reported of a clean-up that did not take place.
  std::future<void> committed;
  if (carried.change)
    committed = std::async(std::launch::async, [change = carried.change.get()] {
      change->commit();
    });
  // The report and the suggestions share one index of the data as the
  // clean-up left it: the clean-up's own, made while it judged the
  // relations, or one made now, while the commit waits for the disk.
  std::unique_ptr<EntityIndex> made;
  if (!carried.index)
    made = std::make_unique<EntityIndex>(store.entities, pool);
  const EntityIndex& index = carried.index ? *carried.index : *made;
  // After a clean-up the report looks the ids up as it goes, which spares
  // eight bytes a relation while the write goes on; the suggestions need
  // every end at hand.
  RelationEnds ends;
  if (!clean || suggest) ends = findEnds(index, store.relations, pool);
  // Saving leaves the list in saved order; a list not saved is as loaded.
  run.report = lintReport(store, index, ends, pool,
                          carried.savedOrder || store.relationsInSavedOrder);
  if (suggest) {
    run.suggested = true;
    run.suggestions = lintSuggestions(store, index, ends, pool);
  }
  if (committed.valid()) committed.get();
  return run;
}

std::string formatLintRun(const LintRun& run) {
  // Made in one text, not joined from copies: a clean-up of a large memory
  // says thousands of lines.
  std::string text;
  if (run.cleaned) {
    text = formatCleanChanges(run.changes);
    text += '\n';
  }
  text += run.report.text;
  if (run.suggested) {
    text += "\nsuggestions:\n";
    text += formatSuggestions(run.suggestions);
  }
  return text;
}

}  // namespace vetkar
