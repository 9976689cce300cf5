#include "store/store.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/error.h"
#include "core/text.h"
#include "core/worker_pool.h"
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

// Fewer files than this for each thread are not worth starting it for.
constexpr size_t kFilesPerThread = 32;

// One entity file's trouble, kept by its position in name order so that the
// messages come out in that order whichever thread met them.
struct FileProblem {
  size_t position;
  bool unreadable;  // an operating-system error, which ends the load
  std::string message;
};

// The positions in `entries` of the entity files (*.md), in name order. All
// paths share the directory prefix, so ordering the names orders the paths:
// a-b.md comes before a.md. Most names differ in their first sixteen bytes,
// which are compared as two numbers; only ties look at the rest.
std::vector<uint32_t> entityFilesByName(
    const std::vector<platform::DirEntry>& entries, WorkerPool& pool) {
  struct Key {
    uint64_t high, low;
    uint32_t entry;
  };
  constexpr uint32_t kNotEntity = UINT32_MAX;
  std::vector<Key> keys(entries.size());
  constexpr size_t kShare = 4096;
  pool.run((entries.size() + kShare - 1) / kShare, [&](size_t share, unsigned) {
    size_t last = std::min(entries.size(), (share + 1) * kShare);
    for (size_t i = share * kShare; i < last; ++i) {
      const std::string& name = entries[i].name;
      // Missing bytes count as zero, below every byte a name can hold.
      auto bytes = [&](size_t from) {
        uint64_t number = 0;
        for (size_t k = from; k < from + 8; ++k)
          number = number << 8 |
                   (k < name.size() ? static_cast<unsigned char>(name[k]) : 0u);
        return number;
      };
      keys[i] = {bytes(0), bytes(8),
                 endsWith(name, ".md") ? static_cast<uint32_t>(i) : kNotEntity};
    }
  });
  std::erase_if(keys, [](const Key& key) { return key.entry == kNotEntity; });
  sortOnPool(pool, keys, [&](const Key& a, const Key& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return entries[a.entry].name < entries[b.entry].name;
  });
  std::vector<uint32_t> order(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].entry;
  return order;
}

void loadEntities(Store& store, const LoadSettings& settings) {
  std::string entitiesDir = platform::joinPath(store.dir, "entities");
  platform::EntryKind folder = platform::entryKind(entitiesDir);
  // Followed, the folder could be anyone's: every entity written, changed
  // or deleted would be a file there.
  if (folder == platform::EntryKind::link)
    fail("entities" + std::string(kNotFollowed));
  if (folder != platform::EntryKind::directory) return;
  platform::DirectoryFiles directory(entitiesDir);
  std::vector<platform::DirEntry> entries = directory.list();
  unsigned threads = static_cast<unsigned>(std::min<size_t>(
      settings.threads, std::max<size_t>(1, entries.size() / kFilesPerThread)));
  WorkerPool pool(threads);
  std::vector<uint32_t> order = entityFilesByName(entries, pool);
  auto entryAt = [&](size_t position) -> const platform::DirEntry& {
    return entries[order[position]];
  };

  // Every file is read and parsed into its own slot, in any order and on
  // any thread, each block of slots made by the thread that fills it; then
  // the slots are taken in name order, so that the first of two files with
  // one id wins and every message keeps its place.
  size_t count = order.size();
  constexpr size_t kBlock = EntityMap::kBlockSize;
  size_t tasks = (count + kBlock - 1) / kBlock;
  std::vector<EntityMap::Block> blocks(tasks);
  std::vector<platform::ReadBuffer> buffers(threads);
  std::vector<std::vector<FileProblem>> problems(threads);
  pool.run(tasks, [&](size_t task, unsigned worker) {
    size_t first = task * kBlock, last = std::min(count, first + kBlock);
    blocks[task] = std::make_unique<EntityMap::Slot[]>(kBlock);
    for (size_t position = first; position < last; ++position) {
      const platform::DirEntry& entry = entryAt(position);
      EntityMap::Slot& slot = blocks[task][position - first];
      // One odd entry must not stop the memory: it is named, like a file
      // that does not parse, and nothing opens it (a FIFO would never
      // answer).
      if (entry.kind != platform::EntryKind::regular) {
        slot.present = false;
        problems[worker].push_back(
            {position, false,
             "entities/" + entry.name + ": " + notAnEntityFile(entry.kind)});
        continue;
      }
      try {
        directory.readFile(entry.name, buffers[worker]);
      } catch (const IoError& error) {
        slot.present = false;
        problems[worker].push_back({position, true, error.what()});
        continue;
      }
      try {
        slot.entity = parseEntity(
            buffers[worker].text(),
            std::string_view(entry.name).substr(0, entry.name.size() - 3));
      } catch (const VetkarError& error) {
        slot.present = false;
        problems[worker].push_back(
            {position, false, "entities/" + entry.name + ": " + error.what()});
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
      std::move(blocks), count, pool,
      [&](size_t position, const Entity& entity) {
        while (next < all.size() && all[next].position < position)
          store.entityErrors.push_back(std::move(all[next++].message));
        const std::string& name = entryAt(position).name;
        store.entityErrors.push_back("entities/" + name + ": duplicate id " +
                                     entity.id);
        store.duplicateFiles[entity.id].push_back(
            name.substr(0, name.size() - 3));
      });
  while (next < all.size())
    store.entityErrors.push_back(std::move(all[next++].message));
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
  return loadStore(dir, LoadSettings{loadingThreads()});
}

Store loadStore(const std::string& dir, const LoadSettings& settings) {
  Store store;
  requireDataDir(dir);
  platform::growHeapsInLargeSteps();
  store.dir = dir;
  std::string schemaPath = platform::joinPath(dir, "schema.md");
  Schema schema = parseSchema(platform::readFile(schemaPath));
  store.types = std::move(schema.types);
  store.verbs = std::move(schema.verbs);
  store.schemaErrors = std::move(schema.schemaErrors);

  // The entity files and relations.tsv are read at the same time, each
  // into fields of its own. Whatever both meet, the entities' failure is
  // raised, as if they had been read first.
  auto relations = [&] {
    // Only a missing relations.tsv means "no relations". A directory or
    // FIFO in its place fails to be read: read as empty, it would hide
    // every relation from queries and lint alike.
    refuseLink(dir, "relations.tsv");
    std::string relationsPath = platform::joinPath(dir, "relations.tsv");
    if (!platform::pathExists(relationsPath)) return;
    ParsedRelations parsed = readRelationsFile(relationsPath, settings.threads,
                                               settings.relationsPieceBytes);
    store.relations = std::move(parsed.relations);
    store.malformedLines = std::move(parsed.malformedLines);
  };
  if (settings.threads <= 1) {
    loadEntities(store, settings);
    relations();
  } else {
    WorkerPool both(2);
    both.run(2, [&](size_t part, unsigned) {
      if (part == 0)
        loadEntities(store, settings);
      else
        relations();
    });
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
