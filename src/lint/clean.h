#pragma once

// The structural clean-up of lint --clean: relates-to relations that a typed
// verb already covers, part-of relations implied by other part-of relations,
// and merge tombstones that nothing refers to any more.

#include <string>
#include <vector>

#include "core/model.h"

namespace vetkar {

// Changes the Store and its files: relations.tsv is rewritten once when the
// relations changed, then each unreferenced tombstone's file is deleted.
// Returns one line per change, or "nothing to clean". Raises before changing
// anything while relations.tsv has malformed lines.
std::string lintClean(Store& store);

// lintClean's changes, one line each; none when there was nothing to clean.
std::vector<std::string> lintCleanChanges(Store& store);
std::string formatCleanChanges(const std::vector<std::string>& changes);

}  // namespace vetkar
