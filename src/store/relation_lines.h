#pragma once

// The lines of relations.tsv for a list of relations: subject TAB verb TAB
// object, then TAB and the note when there is one. Formatting a line reads
// its ids and note from memory no cache holds, so a save copies what it can
// of the file it replaces and formats the rest.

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

// Where a stretch of the lines comes from: the relations [first, last)
// formatted, or the bytes [start, end) of the file being replaced, which
// hold those lines already. Copied bytes may have holes: the lines counted
// from `start` (from 0, ascending) that are left out, and those whose
// relation is formatted instead, as it now stands in their place.
struct LineSource {
  bool copied = false;
  size_t first = 0, last = 0;
  uint64_t start = 0, end = 0;
  std::vector<size_t> leftOut, formatted;
  bool holes() const { return !leftOut.empty() || !formatted.empty(); }
};

// writeRelationLines for lines that come from `sources`, in order: copied
// from `saved` (which holds them, and may be null when nothing is copied)
// or formatted. Raises IoError when `saved` ends before a stretch does. The
// blocks are the same for any number of threads.
void writeRelationLines(const std::vector<Relation>& relations,
                        const std::vector<LineSource>& sources,
                        const platform::RandomAccessFile* saved,
                        const platform::AppendBytes& append, unsigned threads);

}  // namespace vetkar
