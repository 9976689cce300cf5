#include "store/store.h"

#include <algorithm>
#include <vector>

#include "core/error.h"
#include "core/text.h"
#include "platform/platform.h"
#include "store/entity_file.h"
#include "store/relations_file.h"
#include "store/schema.h"

namespace vetkar {

namespace {

void loadEntities(Store& store) {
  std::string entitiesDir = platform::joinPath(store.dir, "entities");
  if (!platform::isDirectory(entitiesDir)) return;
  std::vector<std::string> names;
  for (platform::DirEntry& entry : platform::listDirectory(entitiesDir)) {
    if (!entry.isDirectory && endsWith(entry.name, ".md"))
      names.push_back(std::move(entry.name));
  }
  // All paths share the directory prefix, so ordering the names orders the
  // paths: a-b.md comes before a.md.
  std::sort(names.begin(), names.end());
  // One spare place: new adds an entity, and growing the full list would
  // hold it twice for a moment.
  store.entities.reserve(names.size() + 1);
  for (const std::string& name : names) {
    std::string stem = name.substr(0, name.size() - 3);
    std::string text =
        platform::readFile(platform::joinPath(entitiesDir, name));
    Entity entity;
    try {
      entity = parseEntity(text, stem);
    } catch (const VetkarError& error) {
      store.entityErrors.push_back("entities/" + name + ": " + error.what());
      continue;
    }
    if (store.entities.contains(entity.id)) {
      store.entityErrors.push_back("entities/" + name + ": duplicate id " +
                                   entity.id);
      continue;
    }
    store.entities.put(std::move(entity));
  }
}

}  // namespace

void requireDataDir(const std::string& dir) {
  if (!platform::isDirectory(dir)) fail("data dir not found: " + dir);
  if (!platform::isFile(platform::joinPath(dir, "schema.md")))
    fail("schema.md not found in " + dir + " (try: vetkar init)");
}

Store loadStore(const std::string& dir) {
  Store store;
  requireDataDir(dir);
  store.dir = dir;
  std::string schemaPath = platform::joinPath(dir, "schema.md");
  Schema schema = parseSchema(platform::readFile(schemaPath));
  store.types = std::move(schema.types);
  store.verbs = std::move(schema.verbs);
  store.schemaErrors = std::move(schema.schemaErrors);

  loadEntities(store);

  // Only a missing relations.tsv means "no relations". A directory, FIFO or
  // dangling link in its place fails to be read: read as empty, it would
  // hide every relation from queries and lint alike.
  std::string relationsPath = platform::joinPath(dir, "relations.tsv");
  if (platform::pathExists(relationsPath)) {
    ParsedRelations parsed = readRelationsFile(relationsPath);
    store.relations = std::move(parsed.relations);
    store.malformedLines = std::move(parsed.malformedLines);
  }
  return store;
}

std::string resolveId(const Store& store, std::string_view id) {
  std::string_view current = id;
  for (int looked = 0; looked < 11; ++looked) {
    const Entity* entity = store.entities.find(current);
    if (entity == nullptr) fail("entity not found: " + std::string(current));
    if (!isTombstone(*entity)) return std::string(current);
    current = entity->redirect;
  }
  fail("redirect loop starting at " + std::string(id));
}

void writeFileAtomic(const std::string& path, std::string_view text) {
  writeFileAtomicInPieces(
      path, [&](const platform::AppendBytes& append) { append(text); });
}

void writeFileAtomicInPieces(
    const std::string& path,
    const std::function<void(const platform::AppendBytes&)>& produce) {
  std::string parent = platform::parentPath(path);
  if (!parent.empty()) platform::createDirectories(parent);
  // One fixed name per target is enough: every writer holds the data
  // directory's lock exclusively, so no two processes write the same target
  // at once. It also keeps what killed writers leave behind to at most one
  // file per target, which the next write of that target replaces, with no
  // need to list a directory of 100,000 entities to find leftovers.
  std::string temporary = path + ".tmp";
  platform::writeNewFileSyncedInPieces(temporary, produce);
  try {
    platform::renameFile(temporary, path);
  } catch (...) {
    platform::removeFileQuietly(temporary);
    throw;
  }
  platform::syncDirectory(parent.empty() ? "." : parent);
}

std::string initStore(const std::string& dir) {
  platform::createDirectories(dir);
  platform::createDirectories(platform::joinPath(dir, "entities"));
  std::string schemaPath = platform::joinPath(dir, "schema.md");
  if (platform::isFile(schemaPath)) fail("schema.md already exists in " + dir);
  // Atomic like every other write, so that an init killed half-way leaves no
  // partial schema.md, which the next init would refuse to replace.
  writeFileAtomic(schemaPath, defaultSchema());
  // A relations.tsv without a schema.md beside it holds someone's relations:
  // keep it rather than replace it with an empty file.
  std::string relationsPath = platform::joinPath(dir, "relations.tsv");
  if (!platform::pathExists(relationsPath)) writeFileAtomic(relationsPath, "");
  return "initialized " + dir;
}

}  // namespace vetkar
