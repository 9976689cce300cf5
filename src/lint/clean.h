#pragma once

// The structural clean-up of lint --clean: relates-to relations that a typed
// verb already covers, part-of relations implied by other part-of relations,
// and merge tombstones that nothing refers to any more.

#include <memory>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/worker_pool.h"
#include "lint/entity_index.h"
#include "store/file_change.h"

namespace vetkar {

// Changes the Store and its files: relations.tsv is rewritten once when the
// relations changed, then each unreferenced tombstone's file is deleted.
// Returns one line per change, or "nothing to clean". Raises before changing
// anything while relations.tsv has malformed lines.
std::string lintClean(Store& store);

// lintClean's changes, one line each; none when there was nothing to clean.
std::vector<std::string> lintCleanChanges(Store& store);
// What the clean-up knows of the data it leaves, for the report after it.
struct CleanCarry {
  // Whether every relation's triple is known to come after the one before.
  bool savedOrder = false;
  // The change of the files, written and synced but not yet in place: the
  // caller commits it, and may read the cleaned Store meanwhile.
  std::unique_ptr<FileChange> change;
  // The index of the entities left, made while the relations were judged.
  std::unique_ptr<EntityIndex> index;
};
// The same on the pool's threads; `after`, when given, is filled in, and
// the changes reach the files only once its `change` is committed.
std::vector<std::string> lintCleanChanges(Store& store, WorkerPool& pool,
                                          CleanCarry* after);
std::string formatCleanChanges(const std::vector<std::string>& changes);

}  // namespace vetkar
