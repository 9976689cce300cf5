/*
 * Edits a copy of the stored entity and passes it to saveEntity; the result carries the body in
 * its parsed form, not as given.
 */
#include "edit/body.h"

#include "store/entity_file.h"
#include "store/store.h"

namespace vetkar {

BodyChange setBody(Store& store, std::string_view id, std::string_view body) {
  Entity entity = *store.entities.find(resolveId(store, id));
  entity.body = bodyAsRead(body);
  saveEntity(store, entity);
  return BodyChange{entity.id, entity.body};
}

std::string bodyChangeText(const BodyChange& change) {
  return "body of " + change.id + " saved";
}

}  // namespace vetkar
