/*
 * Creates entities and edits their labels and aliases, each command returning one line that tells
 * the outcome. Input is checked first; a change is then made on a separate Entity that goes to
 * saveEntity, so a failed check leaves the stored one untouched. labelEntity and addAlias accept
 * whatever resolveId can resolve, while removeAlias looks up the id exactly as given.
 */
#include "edit/entity_commands.h"

#include <vector>

#include "core/error.h"
#include "core/names.h"
#include "core/text.h"
#include "platform/platform.h"
#include "store/context_detection.h"
#include "store/entity_file.h"
#include "store/schema.h"
#include "store/store.h"

namespace vetkar {

namespace {

// The aliases line of an entity file is comma-separated, so an alias can
// never hold a comma.
std::string normalizeAlias(std::string_view text) {
  std::string alias(trim(text));
  // Commas become spaces before singleLine trims, so those at the ends vanish too: ", a,b ," gives
  // "a b", and a text of commas alone gives "", which the callers must handle.
  for (char& c : alias) {
    if (c == ',') c = ' ';
  }
  return singleLine(alias);
}

std::string aliasesLine(const Entity& entity) {
  return "aliases of " + entity.id + ": " + join(entity.aliases, ", ");
}

}  // namespace

std::string newEntity(Store& store, const std::string& id,
                      const std::string& type, const std::string& label) {
  if (!isSlug(id)) fail("invalid id (need kebab-case slug): " + id);
  bool declared = false;
  std::vector<std::string> known;
  // Runs through all types even after a match, since the error message lists every known name.
  for (const TypeDecl& decl : store.types) {
    if (decl.name == type) declared = true;
    known.push_back(decl.name);
  }
  if (!declared)
    fail("unknown type: " + type + " (known: " + join(known, ", ") + ")");
  // A file that failed to load, or that declares another id, still holds
  // the name.
  if (store.entities.contains(id) ||
      platform::pathExists(entityPath(store, id)))
    fail("entity already exists: " + id);

  Entity entity;
  entity.id = id;
  entity.type = type;
  entity.label = singleLine(label);
  // A blank label falls back to the id here, whereas labelEntity refuses one.
  if (entity.label.empty()) entity.label = id;
  entity.created = platform::localDate();
  if (type == kMachineType) entity.body = machineBody();
  entity.file = id;
  saveEntity(store, entity);
  return "created " + id + " (" + type + ")";
}

std::string labelEntity(Store& store, const std::string& id,
                        const std::string& text) {
  std::string resolved = resolveId(store, id);
  std::string_view stripped = trim(text);
  if (stripped.empty()) fail("empty label");
  Entity entity = *store.entities.find(resolved);
  entity.label = singleLine(stripped);
  saveEntity(store, entity);
  return "label of " + resolved + ": " + entity.label;
}

std::string addAlias(Store& store, const std::string& id,
                     const std::string& text) {
  std::string resolved = resolveId(store, id);
  std::string alias = normalizeAlias(text);
  if (alias.empty()) fail("empty alias");
  const Entity& current = *store.entities.find(resolved);
  for (const std::string& existing : current.aliases) {
    // An alias that differs only in ASCII case counts as present: adding "foo" beside "Foo" keeps
    // the stored spelling and saves nothing.
    if (equalIgnoringAsciiCase(existing, alias)) return aliasesLine(current);
  }
  Entity entity = current;
  entity.aliases.push_back(std::move(alias));
  saveEntity(store, entity);
  return aliasesLine(entity);
}

std::string removeAlias(Store& store, const std::string& id,
                        const std::string& text) {
  const Entity* current = store.entities.find(id);
  if (current == nullptr) fail("entity not found: " + id);
  std::string alias = normalizeAlias(text);
  // The size stands for "not found". An alias that normalizes to nothing skips the search and so
  // ends in the same error.
  size_t found = current->aliases.size();
  if (!alias.empty()) {
    for (size_t i = 0; i < current->aliases.size(); ++i) {
      if (equalIgnoringAsciiCase(current->aliases[i], alias)) {
        found = i;
        break;
      }
    }
  }
  if (found == current->aliases.size())
    fail("alias not found on " + id + ": " + std::string(trim(text)));
  Entity entity = *current;
  // Only the first match goes; a second alias equal but for case would stay.
  entity.aliases.erase(entity.aliases.begin() + static_cast<long>(found));
  saveEntity(store, entity);
  return aliasesLine(entity);
}

// Three list lines joined by line breaks, with none after the last; newEntity gives them to a new
// entity of type kMachineType as its starting body.
std::string machineBody() {
  return std::string("- os: ") + platform::kOperatingSystemName +
         "\n- arch: " + platform::kArchitectureName +
         "\n- hostname: " + detectMachine();
}

}  // namespace vetkar
