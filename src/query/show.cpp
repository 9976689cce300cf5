/*
 * Resolves an id, formats the entity found and drops the last byte of its text.
 */
#include "query/show.h"

#include "store/entity_file.h"
#include "store/store.h"

namespace vetkar {

const Entity& shownEntity(const Store& store, std::string_view id) {
  return *store.entities.find(resolveId(store, id));
}

std::string show(const Store& store, std::string_view id) {
  std::string text = formatEntity(shownEntity(store, id));
  // formatEntity ends even an empty body's text with a line feed, so this removes nothing else.
  text.pop_back();
  return text;
}

}  // namespace vetkar
