/*
 * Builds a relation's display text, its optional note last.
 */
#include "query/display.h"

namespace vetkar {

std::string noteSuffix(std::string_view note) {
  if (note.empty()) return "";
  // A literal plus a string_view has no operator+, hence the copy.
  return "  # " + std::string(note);
}

std::string relationLine(const Relation& relation) {
  return relation.subject + " " + relation.verb + " " + relation.object +
         noteSuffix(relation.note);
}

}  // namespace vetkar
