#pragma once

// relations.tsv: one relation per line, subject TAB verb TAB object and an
// optional TAB note. Written sorted by (subject, verb, object) without
// duplicate triples.

#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"

namespace vetkar {

struct ParsedRelations {
  std::vector<Relation> relations;
  std::vector<std::string> malformedLines;  // "line <n>: <line>"
};

// Never fails: unreadable lines become messages.
ParsedRelations parseRelations(std::string_view text);

// Orders by subject, verb, object in byte order; the note is not compared.
// Returns <0, 0 or >0.
int compareRelations(const Relation& a, const Relation& b);

// Sorts stably and collapses duplicate triples into the first, which takes
// the first non-empty note among them.
std::vector<Relation> normalizeRelations(std::vector<Relation> relations);

std::string formatRelations(const std::vector<Relation>& relations);

// Normalizes the Store's relations and writes relations.tsv atomically.
void saveRelations(Store& store);

// Raises "relations.tsv has malformed lines (run lint): " + the first one.
// Every command that rewrites relations.tsv calls it before changing anything.
void requireWellFormedRelations(const Store& store);

// Raises "unsafe entity id: " + id when the id holds a tab or a line break:
// relations.tsv cannot store it, and the line would read back as other
// columns. A hand-edited entity file can carry such an id, so every command
// that writes an id into a relation checks it first.
void requireStorableRelationId(std::string_view id);

}  // namespace vetkar
