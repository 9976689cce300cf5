#include "store/store.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/chunks.h"
#include "core/error.h"
#include "core/short_bytes.h"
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

// The work of one load, which every thread of the pool takes its share of:
// the batches of entity files the listing hands out, and the pieces of
// relations.tsv. Each thread takes whichever kind is there when the other
// is not, so none waits while work is left: the reading keeps up with the
// listing, which at a million files takes most of a second on its own.
class LoadQueue {
 public:
  explicit LoadQueue(RelationsPieces* relations) : relations_(relations) {
    if (relations_ != nullptr)
      relations_->onProgress([this] {
        std::lock_guard<std::mutex> lock(mutex_);
        more_.notify_all();
      });
  }
  LoadQueue(const LoadQueue&) = delete;
  LoadQueue& operator=(const LoadQueue&) = delete;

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
  // How many batches are handed out but not yet taken.
  size_t waiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return batches_.size() - taken_;
  }

  // Takes work on `worker` until none is left: read(number, batch) for a
  // batch, a piece of relations.tsv else, waiting for the listing or for
  // the pieces before it to be joined when neither is there yet. Every
  // other worker takes a piece before a batch: the kinds of work then run
  // side by side, and the threads that parse pieces, which wait for each
  // other in the atom table, and those that open files, which wait for each
  // other in the kernel, are each half as many.
  template <typename Read>
  void work(unsigned worker, Read&& read) {
    bool relationsLeft = relations_ != nullptr;
    bool piecesFirst = worker % 2 == 1;
    while (true) {
      Batch* batch = nullptr;
      size_t number = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
          RelationsPieces::Turn turn =
              relationsLeft ? relations_->ready() : RelationsPieces::Turn::none;
          if (piecesFirst && turn == RelationsPieces::Turn::took) break;
          if (taken_ < batches_.size()) {
            number = taken_++;
            batch = batches_[number].get();
            break;
          }
          if (turn == RelationsPieces::Turn::took) break;
          if (turn == RelationsPieces::Turn::none) {
            relationsLeft = false;
            if (finished_) return;
          }
          more_.wait(lock);
        }
      }
      if (batch != nullptr)
        read(number, *batch);
      else if (relations_->parseNext(worker) == RelationsPieces::Turn::none)
        relationsLeft = false;
    }
  }

  // Every batch, in their order, once the listing finished and the readers
  // are done.
  std::vector<std::unique_ptr<Batch>>& all() { return batches_; }

 private:
  RelationsPieces* relations_;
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
  return {bigEndianWord(name, 0), bigEndianWord(name, 8), batch, listed};
}

bool byName(const NameKey& a, const NameKey& b) {
  if (a.high != b.high) return a.high < b.high;
  if (a.low != b.low) return a.low < b.low;
  return a.name() < b.name();
}

// The entity files of one load. One thread lists entities/ and hands out
// the entity files (*.md) in batches; every thread reads and parses them,
// each batch into its own block of slots, in any order. The names are
// sorted once all are known, and the slots are then taken in name order, so
// that the first of two files with one id wins and every message keeps its
// place.
class EntityLoad {
 public:
  // Opens entities/ and lists a first few files, which tell how many
  // threads they are worth. `threads`: the pool's.
  EntityLoad(Store& store, unsigned threads)
      : store_(store),
        buffers_(threads),
        fileBatches_(threads),
        problems_(threads) {
    std::string entitiesDir = platform::joinPath(store.dir, "entities");
    platform::EntryKind folder = platform::entryKind(entitiesDir);
    // Followed, the folder could be anyone's: every entity written, changed
    // or deleted would be a file there.
    if (folder == platform::EntryKind::link)
      fail("entities" + std::string(kNotFollowed));
    if (folder != platform::EntryKind::directory) return;
    directory_.emplace(entitiesDir);
    listing_.emplace(entitiesDir);
    longer_ = listFiles(kFilesPerThread * threads);
    worth_ = longer_ ? threads
                     : static_cast<unsigned>(std::min<size_t>(
                           threads, std::max<size_t>(
                                        1, keys_.size() / kFilesPerThread)));
  }

  // How many threads the files are worth: a directory that listed in full
  // before every thread would have its share is not worth them all.
  unsigned threadsWorth() const { return worth_; }

  // The rest of the listing, into `queue`; then the names are sorted
  // beside the reading when the reading lags behind, which leaves every
  // thread free to sort them together afterwards where it kept up.
  void listRest(LoadQueue& queue, unsigned threads) {
    try {
      if (longer_) listFiles(SIZE_MAX);
    } catch (...) {
      queue.finish();
      throw;
    }
    queue.finish();
    if (queue.waiting() >= threads) {
      std::sort(keys_.begin(), keys_.end(), byName);
      sorted_ = true;
    }
  }

  // Hands the batches listed before the threads started to the queue;
  // listRest hands out the others as they fill.
  void start(LoadQueue& queue) {
    queue_ = &queue;
    for (std::unique_ptr<Batch>& batch : listed_)
      queue.publish(std::move(batch));
    listed_.clear();
  }

  void read(size_t number, Batch& batch, unsigned worker) {
    batch.block = std::make_unique<EntityMap::Slot[]>(kBlock);
    constexpr size_t kMost = platform::FileBatch::kMostFiles;
    std::string_view regular[kMost];
    size_t inBatch[kBlock];  // the place of file i among `regular`
    for (size_t from = 0; from < batch.files.size(); from += kMost) {
      size_t to = std::min(batch.files.size(), from + kMost);
      size_t count = 0;
      for (size_t i = from; i < to; ++i) {
        inBatch[i] = count;
        if (batch.files[i].kind == platform::EntryKind::regular)
          regular[count++] = batch.name(i);
      }
      platform::FileBatch& files = fileBatches_[worker];
      files.read(*directory_, std::span(regular, count));
      for (size_t i = from; i < to; ++i)
        readOne(number, batch, worker, i, files, inBatch[i]);
    }
  }

  // Entry i of the batch, which is file `inBatch` of `files` when regular.
  void readOne(size_t number, Batch& batch, unsigned worker, size_t i,
               const platform::FileBatch& files, size_t inBatch) {
    platform::EntryKind kind = batch.files[i].kind;
    std::string_view name = batch.name(i);
    size_t listed = number * kBlock + i;
    EntityMap::Slot& slot = batch.block[i];
    // One odd entry must not stop the memory: it is named, like a file
    // that does not parse, and nothing opens it (a FIFO would never
    // answer).
    if (kind != platform::EntryKind::regular) {
      slot.present = false;
      problems_[worker].push_back(
          {listed, false,
           "entities/" + std::string(name) + ": " + notAnEntityFile(kind)});
      return;
    }
    // What the batch could not read whole is read alone, which also
    // raises what went wrong.
    std::optional<std::string_view> text = files.text(inBatch);
    if (!text) {
      try {
        directory_->readFile(name, buffers_[worker]);
      } catch (const IoError& error) {
        slot.present = false;
        problems_[worker].push_back({listed, true, error.what()});
        return;
      }
      text = buffers_[worker].text();
    }
    try {
      slot.entity = parseEntity(*text, name.substr(0, name.size() - 3));
    } catch (const VetkarError& error) {
      slot.present = false;
      problems_[worker].push_back(
          {listed, false,
           "entities/" + std::string(name) + ": " + error.what()});
    }
  }

  // Every file is read: the first unreadable one, in name order, is raised.
  void orderProblems(WorkerPool& pool) {
    if (!sorted_) sortOnPool(pool, keys_, byName);
    size_t count = keys_.size();
    order_.resize(count);
    for (size_t position = 0; position < count; ++position) {
      order_[position] = keys_[position].listed;
      inOrder_ = inOrder_ && order_[position] == position;
    }
    for (std::vector<FileProblem>& some : problems_)
      for (FileProblem& problem : some) all_.push_back(std::move(problem));
    if (!all_.empty()) {
      std::vector<uint32_t> rank(count);
      for (size_t position = 0; position < count; ++position)
        rank[order_[position]] = static_cast<uint32_t>(position);
      for (FileProblem& problem : all_)
        problem.position = rank[problem.position];
    }
    std::sort(all_.begin(), all_.end(),
              [](const FileProblem& a, const FileProblem& b) {
                return a.position < b.position;
              });
    for (const FileProblem& problem : all_)
      if (problem.unreadable) throw IoError(problem.message);
  }

  // The slots into the Store, in name order, with the messages.
  void adopt(WorkerPool& pool) {
    if (!directory_) return;
    std::vector<EntityMap::Block> blocks;
    blocks.reserve(queue_->all().size());
    for (std::unique_ptr<Batch>& batch : queue_->all())
      blocks.push_back(std::move(batch->block));
    if (inOrder_) order_.clear();
    // The problems and the duplicates both come in rising position: merged,
    // they are in name order.
    size_t next = 0;
    size_t count = keys_.size();
    store_.entities.adopt(
        std::move(blocks), count, std::move(order_), pool,
        [&](size_t position, const Entity& entity) {
          while (next < all_.size() && all_[next].position < position)
            store_.entityErrors.push_back(std::move(all_[next++].message));
          std::string_view name = keys_[position].name();
          store_.entityErrors.push_back("entities/" + std::string(name) +
                                        ": duplicate id " + entity.id);
          store_.duplicateFiles[entity.id].emplace_back(
              name.substr(0, name.size() - 3));
        });
    while (next < all_.size())
      store_.entityErrors.push_back(std::move(all_[next++].message));
  }

 private:
  // Lists up to `most` more entity files; false once the listing ended,
  // every batch handed out.
  bool listFiles(size_t most) {
    for (size_t listed = 0; listed < most;) {
      if (!listing_->next(entry_)) {
        if (filling_) hand(std::move(filling_));
        return false;
      }
      if (!endsWith(entry_.name, ".md")) continue;
      if (!filling_) {
        filling_ = std::make_unique<Batch>();
        filling_->files.reserve(kBlock);
      }
      filling_->files.push_back({static_cast<uint32_t>(filling_->names.size()),
                                 static_cast<uint32_t>(entry_.name.size()),
                                 entry_.kind});
      filling_->names += entry_.name;
      keys_.push_back(keyOf(entry_.name, filling_.get(),
                            static_cast<uint32_t>(keys_.size())));
      ++listed;
      if (filling_->files.size() == kBlock) hand(std::move(filling_));
    }
    return true;
  }

  void hand(std::unique_ptr<Batch> batch) {
    if (queue_ != nullptr)
      queue_->publish(std::move(batch));
    else
      listed_.push_back(std::move(batch));
  }

  Store& store_;
  std::optional<platform::DirectoryFiles> directory_;
  std::optional<platform::DirectoryListing> listing_;
  bool longer_ = false;
  unsigned worth_ = 1;
  LoadQueue* queue_ = nullptr;
  std::vector<std::unique_ptr<Batch>> listed_;  // before the queue was there
  std::unique_ptr<Batch> filling_;
  platform::DirEntry entry_;
  std::vector<NameKey> keys_;
  bool sorted_ = false;
  std::vector<platform::ReadBuffer> buffers_;
  std::vector<platform::FileBatch> fileBatches_;
  std::vector<std::vector<FileProblem>> problems_;
  std::vector<uint32_t> order_;
  bool inOrder_ = true;
  std::vector<FileProblem> all_;
};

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

  // The entity files and relations.tsv are read at the same time, on one
  // pool, each into fields of its own. Whatever both meet, the entities'
  // failure is raised, as if they had been read first.
  std::optional<WorkerPool> own;
  WorkerPool* pool = &sharedPool();
  if (settings.threads != pool->size()) pool = &own.emplace(settings.threads);
  std::optional<EntityLoad> entities;
  entities.emplace(store, pool->size());

  std::unique_ptr<RelationsPieces> relations;
  std::exception_ptr relationsFailure;
  try {
    // Only a missing relations.tsv means "no relations". A directory or
    // FIFO in its place fails to be read: read as empty, it would hide
    // every relation from queries and lint alike.
    refuseLink(dir, "relations.tsv");
    std::string relationsPath = platform::joinPath(dir, "relations.tsv");
    if (platform::pathExists(relationsPath))
      relations = std::make_unique<RelationsPieces>(
          relationsPath, pool->size(), settings.relationsPieceBytes);
    else
      store.relationsInSavedOrder = true;
  } catch (...) {
    relationsFailure = std::current_exception();
  }

  std::optional<LoadQueue> queue;
  queue.emplace(relations.get());
  entities->start(*queue);
  unsigned tasks = std::max(entities->threadsWorth(),
                            relations ? relations->threadsWorth() : 1u);
  // Task 0, the first handed out, lists the rest of entities/ and then
  // works like every other.
  pool->run(tasks, [&](size_t task, unsigned worker) {
    if (task == 0) entities->listRest(*queue, tasks);
    queue->work(worker, [&](size_t number, Batch& batch) {
      entities->read(number, batch, worker);
    });
  });
  entities->orderProblems(*pool);
  if (relationsFailure) std::rethrow_exception(relationsFailure);
  if (relations) {
    ParsedRelations parsed = relations->finish();
    store.relations = std::move(parsed.relations);
    store.malformedLines = std::move(parsed.malformedLines);
    store.relationsInSavedOrder = parsed.inSavedOrder;
    store.savedLines = std::move(parsed.savedLines);
  }
  entities->adopt(*pool);
  // What the load held only while it read (names, pieces, read buffers) is
  // freed in the heaps of the threads that used it, which would keep it
  // resident; the command that runs next allocates in other heaps, on other
  // threads, and its peak would stand on top of it.
  platform::freeAndReturnMemory([&] {
    entities.reset();
    relations.reset();
    queue.reset();
  });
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
