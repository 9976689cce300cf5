#pragma once

// The review suggestions of lint --suggest: superseded and contradicted
// statements, entities that look like duplicates, and orphans. Read-only.

#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"
#include "lint/entity_index.h"

namespace vetkar {

// The numbered candidates ("1. [superseded] ..."), one per line, or
// "no suggestions".
std::string lintSuggest(const Store& store);

// The candidates lintSuggest numbers, without their numbers.
std::vector<std::string> lintSuggestions(const Store& store);
// The same with the index, the ends of store.relations in it, and the
// threads at hand.
std::vector<std::string> lintSuggestions(const Store& store,
                                         const EntityIndex& index,
                                         const RelationEnds& ends,
                                         WorkerPool& pool);
std::string formatSuggestions(const std::vector<std::string>& suggestions);

// Lower-cased (ASCII) with tabs, spaces, "-", "." and "_" removed:
// "Data-Base" and "data base" both give "database".
std::string nameKey(std::string_view text);

}  // namespace vetkar
