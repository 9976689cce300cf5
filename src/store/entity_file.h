#pragma once

// entities/<id>.md: a front-matter block of "key: value" lines between two
// "---" lines, then a free Markdown body. Read leniently, written in one
// canonical form.

#include <string>
#include <string_view>

#include "core/model.h"
#include "store/file_change.h"

namespace vetkar {

// Raises VetkarError with the problem ("missing front-matter", ...); loading
// prefixes it with the file's name.
Entity parseEntity(std::string_view text, std::string_view stem);

std::string formatEntity(const Entity& entity);

// A body as parseEntity gives it back from a file that formatEntity wrote:
// CR-LF as LF, and no line breaks at either end.
std::string bodyAsRead(std::string_view body);

// dir/entities/<id>.md
std::string entityPath(const Store& store, std::string_view id);

// False for ids that must never become a path: empty, ".", "..", or holding
// "/", "\" or a NUL byte. Hand-edited files can carry such ids.
bool isSafeEntityId(std::string_view id);
// Raises "unsafe entity id: " + id unless isSafeEntityId.
void requireSafeEntityId(std::string_view id);

// Raises unless saveEntity may write the entity: its id must be safe and
// short enough to be a file name, only one file may hold it, and an
// entity read from a file not named after its id must not find another file
// at its id's path ("entities/<id>.md is in the way: <id> was read from
// entities/<file>.md"). That file holds another entity, a damaged text or a
// losing duplicate; replacing it would lose it, and for a duplicate the edit
// would not even show, since the file read first still wins. Where names
// ignore case, Laptop.md is the very file laptop.md names, and is no
// obstacle; a link at its path always is one. Commands that save several
// entities call it for each before the first write.
void requireSavableEntity(const Store& store, const Entity& entity);

// Raises, naming the files, when more than one file holds the id (a
// duplicate that lint reports): a change to it could not show, since the
// file that sorts first wins every load.
void requireSingleEntityFile(const Store& store, std::string_view id);

// Puts the entity into the Store under its id (keeping an existing position)
// and writes its file, entities/<id>.md, atomically. An entity read from a
// file of another name moves: that file is deleted in the same change that
// puts the new one in place, unless its name leads to the new one (names
// that ignore case). Refuses, before writing, what requireSavableEntity
// refuses.
void saveEntity(Store& store, const Entity& entity);
// The same as one part of a larger change, made when `change` is committed.
void saveEntity(Store& store, const Entity& entity, FileChange& change);

// The file an entity was loaded from, dir/entities/<file>.md. Commands that
// delete an entity use it. The file its id names is not taken even when it
// exists: for an entity read from another file, that one holds another
// entity, a damaged text or a losing duplicate.
std::string loadedEntityPath(const Store& store, const Entity& entity);

}  // namespace vetkar
