#pragma once

// How a relation reads wherever it is shown: in listings, refusals, lint
// messages and the results of the commands that change relations.

#include <string>
#include <string_view>

#include "core/model.h"

namespace vetkar {

// "subject verb object" as stored, without the note.
std::string relationText(const Relation& relation);

// "" for an empty note, else "  # " + the note.
std::string noteSuffix(std::string_view note);

// relationText, then noteSuffix of the note.
std::string relationLine(const Relation& relation);

}  // namespace vetkar
