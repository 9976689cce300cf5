/*
 * Writes a relation as its three fields joined by single spaces, then any note, as in "a uses b  #
 * n".
 */
#include "core/relation_text.h"

namespace vetkar {

std::string relationText(const Relation& relation) {
  return relation.subject + " " + relation.verb + " " + relation.object;
}

std::string noteSuffix(std::string_view note) {
  if (note.empty()) return "";
  return "  # " + std::string(note);
}

std::string relationLine(const Relation& relation) {
  return relationText(relation) + noteSuffix(relation.note);
}

}  // namespace vetkar
