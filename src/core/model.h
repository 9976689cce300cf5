#pragma once

// The records every subsystem shares: the declarations of schema.md, one
// entity file, one line of relations.tsv, and the whole data directory in
// memory (Store).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/atom.h"
#include "platform/platform.h"

namespace vetkar {

// A problem the loader found, kept with the number of the line it is on (0
// when it belongs to no one line), so a report can point at the line without
// reading the number back out of the message.
struct LineProblem {
  size_t line = 0;
  std::string message;
  bool operator==(const LineProblem&) const = default;
};

struct TypeDecl {
  std::string name;
  std::string description;
};

struct VerbDecl {
  std::string name;
  std::string inverse;  // empty for "-" and for every symmetric verb
  std::string from;     // a type name or "any"
  std::string to;       // a type name or "any"
  std::string description;
  bool symmetric = false;
};

// A directory holds many entities, so a record is kept small: the fields
// that repeat across entities (a type, a date) or name another id (the
// redirect) are atoms, whose bytes are kept once for the whole process, and
// the name of the file, nearly always the id itself, is then not kept again.
struct Entity {
  std::string id;
  std::string label;
  std::string body;
  std::vector<std::string> aliases;
  Atom type;
  Atom created;
  Atom redirect;  // non-empty for a tombstone left by merge
  // The stem of the file it was read from (never written), read through
  // fileStem: `file` holds it unless fileIsId says it is the id.
  Atom file;
  bool fileIsId = false;
};

inline std::string_view fileStem(const Entity& entity) {
  return entity.fileIsId ? std::string_view(entity.id) : entity.file.view();
}

inline bool isTombstone(const Entity& entity) {
  return !entity.redirect.empty();
}

// Sixteen bytes: a directory names each id many times over, and its bytes
// are kept once.
struct Relation {
  Atom subject;
  Atom verb;
  Atom object;
  Atom note;
};

inline bool sameTriple(const Relation& a, const Relation& b) {
  return a.subject == b.subject && a.verb == b.verb && a.object == b.object;
}

inline bool operator==(const Relation& a, const Relation& b) {
  return sameTriple(a, b) && a.note == b.note;
}

// A stretch of a loaded relations.tsv whose every line is, byte for byte,
// what a save writes for its relation: a save that keeps all of them, in
// the same order, can copy the stretch instead of formatting it again.
struct SavedStretch {
  uint64_t start = 0, end = 0;  // its bytes in the file
  size_t first = 0, count = 0;  // its relations' positions in the loaded list
  Relation firstRelation, lastRelation;
};

// The stretches of relations.tsv as it was loaded, in file order, and the
// file's stamp then. Only a list in saved order has them.
struct SavedLines {
  platform::FileStamp stamp;
  std::vector<SavedStretch> stretches;
};

class WorkerPool;

// Entities by id, visited in insertion order. Replacing an id keeps its
// position, a new id goes to the end, and removing one keeps the order of the
// rest. Removal leaves a hole that iteration skips, so removing many entities
// stays linear.
class EntityMap {
 public:
  struct Slot {
    Entity entity;
    bool present = true;
  };
  // Slots live in blocks of kBlockSize, each allocated on its own: loading
  // builds and fills the blocks on many threads, and a new entity never
  // moves the others.
  static constexpr size_t kBlockBits = 7;
  static constexpr size_t kBlockSize = size_t{1} << kBlockBits;
  using Block = std::unique_ptr<Slot[]>;

  const Entity* find(std::string_view id) const;
  Entity* find(std::string_view id);
  bool contains(std::string_view id) const { return find(id) != nullptr; }

  // Stores `entity` under entity.id.
  void put(Entity entity);
  // Returns false when the id is not present.
  bool erase(std::string_view id);

  // Takes the first `count` slots of `blocks` (every block full but the
  // last) as the whole map, in the order `order` gives: the entity at
  // position p is the one in slot order[p] (empty `order`: in slot order).
  // A slot not present is a hole. Of present slots with one id the first in
  // that order stays; every later one is shown to `duplicate` with its
  // position, in rising order, and then becomes a hole. Builds the index on
  // the pool's threads; the result is the same on any number of them.
  void adopt(std::vector<Block> blocks, size_t count,
             std::vector<uint32_t> order, WorkerPool& pool,
             const std::function<void(size_t, const Entity&)>& duplicate);

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  // Positions in iteration order, holes included, from 0 to positions():
  // a pass over every entity can be shared out in runs of positions. The
  // entity at a position, or nullptr for a hole.
  size_t positions() const { return slotCount_; }
  const Entity* atPosition(size_t position) const {
    const Slot& at = slotAt(position);
    return at.present ? &at.entity : nullptr;
  }
  void reserve(size_t count);

  template <bool Const>
  class Iterator {
   public:
    using Map = std::conditional_t<Const, const EntityMap, EntityMap>;
    using Value = std::conditional_t<Const, const Entity, Entity>;
    Iterator(Map* map, size_t position) : map_(map), position_(position) {
      skipHoles();
    }
    Value& operator*() const { return map_->slotAt(position_).entity; }
    Value* operator->() const { return &map_->slotAt(position_).entity; }
    Iterator& operator++() {
      ++position_;
      skipHoles();
      return *this;
    }
    bool operator==(const Iterator& other) const {
      return position_ == other.position_;
    }

   private:
    void skipHoles() {
      while (position_ < map_->slotCount_ && !map_->slotAt(position_).present)
        ++position_;
    }
    Map* map_;
    size_t position_;
  };

  Iterator<false> begin() { return {this, 0}; }
  Iterator<false> end() { return {this, slotCount_}; }
  Iterator<true> begin() const { return {this, 0}; }
  Iterator<true> end() const { return {this, slotCount_}; }

 private:
  // The index is one flat table with open addressing (linear probing, at
  // most half full): a lookup reads one entry of it and then the entity,
  // where a table of nodes would chase three more pointers through memory.
  struct Entry {
    uint32_t slot = kEmpty;  // position among the slots
    // High bits of the id's hash: most probes for another id stop here.
    uint32_t tag = 0;
  };
  static constexpr uint32_t kEmpty = UINT32_MAX;

  Slot& slot(size_t position) {
    return blocks_[position >> kBlockBits][position & (kBlockSize - 1)];
  }
  const Slot& slot(size_t position) const {
    return blocks_[position >> kBlockBits][position & (kBlockSize - 1)];
  }
  // The slot at a position of the order, holes included.
  Slot& slotAt(size_t position) {
    return slot(order_.empty() ? position : order_[position]);
  }
  const Slot& slotAt(size_t position) const {
    return slot(order_.empty() ? position : order_[position]);
  }
  // The entry holding `id`, or the empty one where it would go.
  size_t probe(std::string_view id, size_t hash) const;
  void grow(size_t entries);

  std::vector<Block> blocks_;
  size_t slotCount_ = 0;  // slots in use, holes included
  // The slot at each position when they are not in order, as a load that
  // reads files in the order they are listed leaves them; empty when they
  // are. The table and the blocks know only slots.
  std::vector<uint32_t> order_;
  std::vector<Entry> table_;  // size a power of two, or empty
  size_t count_ = 0;
};

// The whole data directory for one run.
struct Store {
  std::string dir;  // as the user gave it; every path is built from it
  std::vector<TypeDecl> types;
  std::vector<VerbDecl> verbs;
  std::vector<LineProblem> schemaErrors;
  EntityMap entities;
  std::vector<Relation> relations;
  // Whether `relations` is in the order relations.tsv is saved in: sorted by
  // subject, verb, object in byte order, no triple twice. The load finds it
  // out while it parses and sets it exactly, so a command that would check
  // the order again before it saves can skip the check. True only when
  // known: whoever changes `relations` sets it false, unless the change
  // keeps the order; a Store made any other way starts with false.
  bool relationsInSavedOrder = false;
  // What the load saw of relations.tsv. Positions in it are those of the
  // list as loaded: the first save of the relations lets it go, as the file
  // it describes is then replaced.
  SavedLines savedLines;
  std::vector<LineProblem> malformedLines;  // "line <n>: <line>"
  std::vector<std::string> entityErrors;
  // Ids held by more than one entity file, each with the stems of the files
  // that lost it to the first, in file-name order.
  std::unordered_map<std::string, std::vector<std::string>> duplicateFiles;
  std::vector<std::string> warnings;  // printed by the front end
};

}  // namespace vetkar
