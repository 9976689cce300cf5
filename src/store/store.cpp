#include "store/store.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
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

constexpr size_t kBlock = EntityMap::kBlockSize;

// Entity files as the listing gives them, a block's worth at a time: the
// batch of number n fills the block of slots n, whose slots keep the order
// of the listing. The names lie end to end in one string, which spares the
// thread that lists, the one everybody waits for, an allocation a name.
struct Batch {
  struct File {
    uint32_t offset;
    uint32_t length;
    platform::EntryKind kind;
  };
  std::string names;
  std::vector<File> files;  // never more than kBlock
  EntityMap::Block block;

  std::string_view name(size_t i) const {
    return std::string_view(names).substr(files[i].offset, files[i].length);
  }
};

// The batches from the thread that lists to those that read: a reader
// starts on the first while the listing goes on, which at a million files
// takes most of a second on its own.
class BatchQueue {
 public:
  void publish(std::unique_ptr<Batch> batch) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      batches_.push_back(std::move(batch));
    }
    more_.notify_one();
  }
  void finish() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    more_.notify_all();
  }
  // The next batch not yet taken and its number, waiting for the listing
  // when it has none yet; null once it finished and every one was taken.
  Batch* take(size_t& number) {
    std::unique_lock<std::mutex> lock(mutex_);
    more_.wait(lock, [&] { return taken_ < batches_.size() || finished_; });
    if (taken_ == batches_.size()) return nullptr;
    number = taken_++;
    return batches_[number].get();
  }
  // How many batches are handed out but not yet taken.
  size_t waiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return batches_.size() - taken_;
  }
  // Every batch, in their order, once the listing finished and the readers
  // are done.
  std::vector<std::unique_ptr<Batch>>& all() { return batches_; }

 private:
  std::mutex mutex_;
  std::condition_variable more_;
  std::vector<std::unique_ptr<Batch>> batches_;
  size_t taken_ = 0;
  bool finished_ = false;
};

// An entity file's name as two numbers of its first sixteen bytes, which
// tell most names apart; only ties look at the rest. All paths share the
// directory prefix, so ordering the names orders the paths: a-b.md comes
// before a.md.
struct NameKey {
  uint64_t high, low;
  const Batch* batch;  // which holds the whole name
  uint32_t listed;     // its place in the listing

  std::string_view name() const { return batch->name(listed % kBlock); }
};

NameKey keyOf(std::string_view name, const Batch* batch, uint32_t listed) {
  // Missing bytes count as zero, below every byte a name can hold.
  auto bytes = [&](size_t from) {
    uint64_t number = 0;
    for (size_t k = from; k < from + 8; ++k)
      number = number << 8 |
               (k < name.size() ? static_cast<unsigned char>(name[k]) : 0u);
    return number;
  };
  return {bytes(0), bytes(8), batch, listed};
}

bool byName(const NameKey& a, const NameKey& b) {
  if (a.high != b.high) return a.high < b.high;
  if (a.low != b.low) return a.low < b.low;
  return a.name() < b.name();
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
  platform::DirectoryListing listing(entitiesDir);

  // One thread lists entities/ and hands out the entity files (*.md) in
  // batches; every thread reads and parses them, each batch into its own
  // block of slots, in any order. The names are sorted once all are known,
  // and the slots are then taken in name order, so that the first of two
  // files with one id wins and every message keeps its place.
  BatchQueue queue;
  std::vector<NameKey> keys;
  std::unique_ptr<Batch> filling;
  platform::DirEntry entry;
  // Lists up to `most` more entity files; false once the listing ended,
  // every batch handed out.
  auto listFiles = [&](size_t most) {
    for (size_t listed = 0; listed < most;) {
      if (!listing.next(entry)) {
        if (filling) queue.publish(std::move(filling));
        return false;
      }
      if (!endsWith(entry.name, ".md")) continue;
      if (!filling) {
        filling = std::make_unique<Batch>();
        filling->files.reserve(kBlock);
      }
      filling->files.push_back({static_cast<uint32_t>(filling->names.size()),
                                static_cast<uint32_t>(entry.name.size()),
                                entry.kind});
      filling->names += entry.name;
      keys.push_back(
          keyOf(entry.name, filling.get(), static_cast<uint32_t>(keys.size())));
      ++listed;
      if (filling->files.size() == kBlock) queue.publish(std::move(filling));
    }
    return true;
  };
  // A directory that lists in full before every thread would have its share
  // starts only the threads it is worth.
  bool longer = listFiles(kFilesPerThread * settings.threads);
  unsigned threads =
      longer ? settings.threads
             : static_cast<unsigned>(std::min<size_t>(
                   settings.threads,
                   std::max<size_t>(1, keys.size() / kFilesPerThread)));
  WorkerPool pool(threads);
  std::vector<platform::ReadBuffer> buffers(threads);
  std::vector<std::vector<FileProblem>> problems(threads);
  auto read = [&](size_t number, Batch& batch, unsigned worker) {
    batch.block = std::make_unique<EntityMap::Slot[]>(kBlock);
    for (size_t i = 0; i < batch.files.size(); ++i) {
      platform::EntryKind kind = batch.files[i].kind;
      std::string_view name = batch.name(i);
      size_t listed = number * kBlock + i;
      EntityMap::Slot& slot = batch.block[i];
      // One odd entry must not stop the memory: it is named, like a file
      // that does not parse, and nothing opens it (a FIFO would never
      // answer).
      if (kind != platform::EntryKind::regular) {
        slot.present = false;
        problems[worker].push_back(
            {listed, false,
             "entities/" + std::string(name) + ": " + notAnEntityFile(kind)});
        continue;
      }
      try {
        directory.readFile(name, buffers[worker]);
      } catch (const IoError& error) {
        slot.present = false;
        problems[worker].push_back({listed, true, error.what()});
        continue;
      }
      try {
        slot.entity = parseEntity(buffers[worker].text(),
                                  name.substr(0, name.size() - 3));
      } catch (const VetkarError& error) {
        slot.present = false;
        problems[worker].push_back(
            {listed, false,
             "entities/" + std::string(name) + ": " + error.what()});
      }
    }
  };
  // Task 0, the first handed out, lists the rest; every task then reads
  // until no batch is left. Where the reading lags behind the listing, the
  // names are sorted beside it on that one thread; where it kept up, every
  // thread is free to sort them together once it is done.
  bool sorted = false;
  pool.run(threads, [&](size_t task, unsigned worker) {
    if (task == 0) {
      try {
        if (longer) listFiles(SIZE_MAX);
      } catch (...) {
        queue.finish();
        throw;
      }
      queue.finish();
      if (queue.waiting() >= threads) {
        std::sort(keys.begin(), keys.end(), byName);
        sorted = true;
      }
    }
    size_t number = 0;
    while (Batch* batch = queue.take(number)) read(number, *batch, worker);
  });
  if (!sorted) sortOnPool(pool, keys, byName);

  size_t count = keys.size();
  std::vector<uint32_t> order(count);
  bool inOrder = true;
  for (size_t position = 0; position < count; ++position) {
    order[position] = keys[position].listed;
    inOrder = inOrder && order[position] == position;
  }
  std::vector<FileProblem> all;
  for (std::vector<FileProblem>& some : problems)
    for (FileProblem& problem : some) all.push_back(std::move(problem));
  if (!all.empty()) {
    std::vector<uint32_t> rank(count);
    for (size_t position = 0; position < count; ++position)
      rank[order[position]] = static_cast<uint32_t>(position);
    for (FileProblem& problem : all) problem.position = rank[problem.position];
  }
  std::sort(all.begin(), all.end(),
            [](const FileProblem& a, const FileProblem& b) {
              return a.position < b.position;
            });
  for (const FileProblem& problem : all)
    if (problem.unreadable) throw IoError(problem.message);

  std::vector<EntityMap::Block> blocks;
  blocks.reserve(queue.all().size());
  for (std::unique_ptr<Batch>& batch : queue.all())
    blocks.push_back(std::move(batch->block));
  if (inOrder) order.clear();
  // The problems and the duplicates both come in rising position: merged,
  // they are in name order.
  size_t next = 0;
  store.entities.adopt(
      std::move(blocks), count, std::move(order), pool,
      [&](size_t position, const Entity& entity) {
        while (next < all.size() && all[next].position < position)
          store.entityErrors.push_back(std::move(all[next++].message));
        std::string_view name = keys[position].name();
        store.entityErrors.push_back("entities/" + std::string(name) +
                                     ": duplicate id " + entity.id);
        store.duplicateFiles[entity.id].emplace_back(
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
    if (!platform::pathExists(relationsPath)) {
      store.relationsInSavedOrder = true;
      return;
    }
    ParsedRelations parsed = readRelationsFile(relationsPath, settings.threads,
                                               settings.relationsPieceBytes);
    store.relations = std::move(parsed.relations);
    store.malformedLines = std::move(parsed.malformedLines);
    store.relationsInSavedOrder = parsed.inSavedOrder;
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
