#pragma once

// Replacing the free text of an entity (body).

#include <string>
#include <string_view>

#include "core/model.h"

namespace vetkar {

struct BodyChange {
  std::string id;    // the entity whose body was replaced
  std::string body;  // the body as saved
};

// Replaces the body of the entity `id` resolves to with `body` in the form
// the entity parser gives it (bodyAsRead), and saves the entity. Raises
// the errors of resolveId and saveEntity, before anything is written.
BodyChange setBody(Store& store, std::string_view id, std::string_view body);

// "body of " + the id + " saved".
std::string bodyChangeText(const BodyChange& change);

}  // namespace vetkar
