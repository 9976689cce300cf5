#include "store/store.h"

#include <algorithm>
#include <vector>

#include "core/error.h"
#include "core/text.h"
#include "core/worker_pool.h"
#include "platform/platform.h"
#include "store/entity_file.h"
#include "store/relations_file.h"
#include "store/schema.h"

namespace vetkar {

namespace {

// One entity file's trouble, kept by its position in name order so that the
// messages come out in that order whichever thread met them.
// Fewer files than this for each thread are not worth starting it for.
constexpr size_t kFilesPerThread = 32;

struct FileProblem {
  size_t position;
  bool unreadable;  // an operating-system error, which ends the load
  std::string message;
};

void loadEntities(Store& store, const LoadSettings& settings) {
  std::string entitiesDir = platform::joinPath(store.dir, "entities");
  if (!platform::isDirectory(entitiesDir)) return;
  platform::DirectoryFiles directory(entitiesDir);
  struct Listed {
    std::string name;
    bool file;  // a regular file by the listing, read the lean way
  };
  std::vector<Listed> listed;
  for (platform::TypedEntry& entry : directory.list()) {
    if (entry.kind == platform::EntryKind::directory ||
        !endsWith(entry.name, ".md"))
      continue;
    // A link counts as what it points to.
    if (entry.kind == platform::EntryKind::link &&
        platform::isDirectory(platform::joinPath(entitiesDir, entry.name)))
      continue;
    listed.push_back(
        {std::move(entry.name), entry.kind == platform::EntryKind::file});
  }
  // All paths share the directory prefix, so ordering the names orders the
  // paths: a-b.md comes before a.md.
  std::sort(listed.begin(), listed.end(),
            [](const Listed& a, const Listed& b) { return a.name < b.name; });

  // Every file is read and parsed into its own slot, in any order and on
  // any thread; then the slots are taken in name order, so that the first
  // of two files with one id wins and every message keeps its place.
  size_t count = listed.size();
  std::vector<EntityMap::Slot> slots;
  // One spare place: new adds an entity, and growing the full list would
  // hold it twice for a moment.
  slots.reserve(count + 1);
  slots.resize(count);
  unsigned threads = static_cast<unsigned>(std::min<size_t>(
      settings.threads, std::max<size_t>(1, count / kFilesPerThread)));
  size_t perTask = std::clamp<size_t>(count / (8 * threads), 1, 64);
  size_t tasks = (count + perTask - 1) / perTask;
  std::vector<platform::ReadBuffer> buffers(threads);
  std::vector<std::vector<FileProblem>> problems(threads);
  WorkerPool pool(threads);
  pool.run(tasks, [&](size_t task, unsigned worker) {
    size_t first = task * perTask, last = std::min(count, first + perTask);
    for (size_t position = first; position < last; ++position) {
      const std::string& name = listed[position].name;
      EntityMap::Slot& slot = slots[position];
      std::string slowText;
      std::string_view text;
      try {
        if (listed[position].file) {
          directory.readFile(name, buffers[worker]);
          text = buffers[worker].text();
        } else {
          slowText = platform::readFile(platform::joinPath(entitiesDir, name));
          text = slowText;
        }
      } catch (const IoError& error) {
        slot.present = false;
        problems[worker].push_back({position, true, error.what()});
        continue;
      }
      try {
        slot.entity = parseEntity(
            text, std::string_view(name).substr(0, name.size() - 3));
      } catch (const VetkarError& error) {
        slot.present = false;
        problems[worker].push_back(
            {position, false, "entities/" + name + ": " + error.what()});
      }
    }
  });

  std::vector<FileProblem> all;
  for (std::vector<FileProblem>& some : problems)
    for (FileProblem& problem : some) all.push_back(std::move(problem));
  std::sort(all.begin(), all.end(),
            [](const FileProblem& a, const FileProblem& b) {
              return a.position < b.position;
            });
  for (const FileProblem& problem : all)
    if (problem.unreadable) throw IoError(problem.message);

  // The problems and the duplicates both come in rising position: merged,
  // they are in name order.
  size_t next = 0;
  store.entities.adopt(
      std::move(slots), [&](size_t position, const Entity& entity) {
        while (next < all.size() && all[next].position < position)
          store.entityErrors.push_back(std::move(all[next++].message));
        store.entityErrors.push_back("entities/" + listed[position].name +
                                     ": duplicate id " + entity.id);
      });
  while (next < all.size())
    store.entityErrors.push_back(std::move(all[next++].message));
}

}  // namespace

void requireDataDir(const std::string& dir) {
  if (!platform::isDirectory(dir)) fail("data dir not found: " + dir);
  if (!platform::isFile(platform::joinPath(dir, "schema.md")))
    fail("schema.md not found in " + dir + " (try: vetkar init)");
}

Store loadStore(const std::string& dir) {
  return loadStore(dir, LoadSettings{loadingThreads()});
}

Store loadStore(const std::string& dir, const LoadSettings& settings) {
  Store store;
  requireDataDir(dir);
  store.dir = dir;
  std::string schemaPath = platform::joinPath(dir, "schema.md");
  Schema schema = parseSchema(platform::readFile(schemaPath));
  store.types = std::move(schema.types);
  store.verbs = std::move(schema.verbs);
  store.schemaErrors = std::move(schema.schemaErrors);

  loadEntities(store, settings);

  // Only a missing relations.tsv means "no relations". A directory, FIFO or
  // dangling link in its place fails to be read: read as empty, it would
  // hide every relation from queries and lint alike.
  std::string relationsPath = platform::joinPath(dir, "relations.tsv");
  if (platform::pathExists(relationsPath)) {
    ParsedRelations parsed = readRelationsFile(relationsPath, settings.threads,
                                               settings.relationsWindow);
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
