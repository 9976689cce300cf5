#pragma once

// The lines of relations.tsv for a list of relations: subject TAB verb TAB
// object, then TAB and the note when there is one. Saving a large memory
// formats every line, so this is where writes spend their time beyond the
// load and the disk.

#include <string>
#include <vector>

#include "core/model.h"
#include "platform/platform.h"

namespace vetkar {

// The lines of relations.tsv for the relations, handed to `append` in blocks
// of a few hundred kilobytes that end at a line's end, formatted on
// loadingThreads() threads.
void writeRelationLines(const std::vector<Relation>& relations,
                        const platform::AppendBytes& append);
// The same on `threads` threads; the blocks are the same for any number.
void writeRelationLines(const std::vector<Relation>& relations,
                        const platform::AppendBytes& append, unsigned threads);
// The same lines as one text.
std::string formatRelations(const std::vector<Relation>& relations);

}  // namespace vetkar
