#include "store/store.h"

#include <algorithm>
#include <vector>

#include "core/error.h"
#include "core/text.h"
#include "platform/platform.h"
#include "store/entity_file.h"
#include "store/file_change.h"
#include "store/relations_file.h"
#include "store/schema.h"

namespace vetkar {

namespace {

constexpr std::string_view kNotFollowed =
    " is a symbolic link; vetkar does not follow links inside the data dir";

// Why an entry of entities/ that is not a regular file is left out.
std::string notAnEntityFile(platform::EntryKind kind) {
  switch (kind) {
    case platform::EntryKind::link:
      return "a symbolic link; vetkar does not follow links inside the data "
             "dir";
    case platform::EntryKind::directory:
      return "a directory, not an entity file";
    default:
      return "not a regular file";
  }
}

void loadEntities(Store& store) {
  std::string entitiesDir = platform::joinPath(store.dir, "entities");
  platform::EntryKind folder = platform::entryKind(entitiesDir);
  // Followed, the folder could be anyone's: every entity written, changed
  // or deleted would be a file there.
  if (folder == platform::EntryKind::link)
    fail("entities" + std::string(kNotFollowed));
  if (folder != platform::EntryKind::directory) return;
  std::vector<platform::DirEntry> entries;
  for (platform::DirEntry& entry : platform::listDirectory(entitiesDir)) {
    if (endsWith(entry.name, ".md")) entries.push_back(std::move(entry));
  }
  // All paths share the directory prefix, so ordering the names orders the
  // paths: a-b.md comes before a.md.
  std::sort(entries.begin(), entries.end(),
            [](const platform::DirEntry& a, const platform::DirEntry& b) {
              return a.name < b.name;
            });
  // One spare place: new adds an entity, and growing the full list would
  // hold it twice for a moment.
  store.entities.reserve(entries.size() + 1);
  for (const platform::DirEntry& entry : entries) {
    const std::string& name = entry.name;
    // One odd entry must not stop the memory: it is named, like a file that
    // does not parse, and nothing opens it (a FIFO would never answer).
    if (entry.kind != platform::EntryKind::regular) {
      store.entityErrors.push_back("entities/" + name + ": " +
                                   notAnEntityFile(entry.kind));
      continue;
    }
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
      store.duplicateFiles[entity.id].push_back(std::move(stem));
      continue;
    }
    store.entities.put(std::move(entity));
  }
}

// A data file at the path is never read or replaced through a link.
void refuseLink(const std::string& dir, const std::string& name) {
  if (platform::entryKind(platform::joinPath(dir, name)) ==
      platform::EntryKind::link)
    fail(name + std::string(kNotFollowed));
}

}  // namespace

void requireDataDir(const std::string& dir) {
  if (!platform::isDirectory(dir)) fail("data dir not found: " + dir);
  refuseLink(dir, "schema.md");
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

  // Only a missing relations.tsv means "no relations". A directory or FIFO
  // in its place fails to be read: read as empty, it would hide every
  // relation from queries and lint alike.
  refuseLink(dir, "relations.tsv");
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
  FileChange change;
  change.writeInPieces(path, produce);
  change.commit();
}

std::string initStore(const std::string& dir) {
  platform::createDirectories(dir);
  // A directory prepared by someone else may hold links where the files
  // go; init would otherwise write through them or take them as done.
  for (const char* name : {"entities", "schema.md", "relations.tsv"})
    refuseLink(dir, name);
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
