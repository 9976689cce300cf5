#pragma once

#include <string>
#include <string_view>

#include "core/model.h"

namespace vetkar {

// "" for an empty note, else "  # " + the note.
std::string noteSuffix(std::string_view note);

// "subject verb object" as stored, then noteSuffix of the note.
std::string relationLine(const Relation& relation);

}  // namespace vetkar
