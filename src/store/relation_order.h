#pragma once

// The order relations.tsv is saved in (sorted by subject, verb, object in
// byte order, no triple twice) and what it allows: a list known to be in it
// needs no sort before the next save, and the relations of one subject and
// verb stand together, so one relation or one node's neighbours are found by
// binary search instead of a pass over the whole list. A list read from a
// saved file is in this order; a hand-edited one may not be, and then the
// callers take the slower way that works for any list.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model.h"

namespace vetkar {

// Whether every relation's triple comes after the one before it. A long
// list is checked on loadingThreads() threads.
bool inSavedOrder(const std::vector<Relation>& relations);
// The same in a few pieces for each of `threads` threads, on the process's
// pool (sharedPool()), whatever its size.
bool inSavedOrder(const std::vector<Relation>& relations, unsigned threads);

// What normalizeRelations makes of a list that was in saved order before
// the relations at the positions `changed` (ascending) were changed: sorted
// stably by triple, identical triples collapsed into the first, which takes
// the first non-empty note among them. Only the changed relations are
// sorted; each finds its place among the others by binary search, and the
// list is rearranged where it lies.
std::vector<Relation> normalizeChangedRelations(
    std::vector<Relation> relations, const std::vector<uint32_t>& changed);

// For a list in saved order: the position of the relation with this triple,
// or where it would be inserted to keep the order.
size_t triplePosition(const std::vector<Relation>& relations,
                      std::string_view subject, std::string_view verb,
                      std::string_view object);

// For a list in saved order: the positions [first, last) of the relations
// with this subject and verb.
std::pair<size_t, size_t> subjectVerbRange(
    const std::vector<Relation>& relations, std::string_view subject,
    std::string_view verb);

// What reaches() answers, for a list in saved order: whether `target` can be
// reached from `start` along relations of `verb`. A node reaches itself.
bool reachesInSavedOrder(const std::vector<Relation>& relations,
                         std::string_view verb, std::string_view start,
                         std::string_view target);

}  // namespace vetkar
