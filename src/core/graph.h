#pragma once

// An index over a list of relations: the ids they name, numbered densely, and
// for each id the relations leaving and entering it, in stored order. path,
// reaches, the cycle search, rm, prefs and the lint passes walk this instead
// of scanning every relation for every node.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"

namespace vetkar {

// Dense numbers for the ids that relations name, from 0 in the order they
// are first added.
class NodeNumbers {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // The number of `id`, a new one when it has none yet.
  uint32_t add(std::string_view id);
  uint32_t find(std::string_view id) const;  // kNone when it has none
  std::string_view name(uint32_t number) const {
    const Name& name = names_[number];
    return std::string_view(bytes_).substr(name.offset, name.size);
  }
  size_t size() const { return names_.size(); }

 private:
  // An open-addressing table (linear probing, at most half full) of numbers
  // by id: a million relations name their ends two million times, and a
  // table of nodes would chase pointers for each.
  struct Slot {
    uint32_t number = kNone;
    uint32_t tag = 0;  // high bits of the id's hash
  };
  size_t probe(std::string_view id, size_t hash) const;
  void grow();
  std::vector<Slot> table_;  // size a power of two, or empty
  // The ids' bytes side by side, where comparing an id with the one in its
  // slot reads memory close together rather than wherever its relation
  // keeps it.
  struct Name {
    size_t offset;
    size_t size;
    size_t hash;
  };
  std::string bytes_;
  std::vector<Name> names_;
};

class RelationGraph {
 public:
  static constexpr uint32_t kNoNode = NodeNumbers::kNone;

  // Indexes the relations for which `keep` is true (all when it is empty).
  // The graph holds positions in the list, which must not change while it
  // is in use.
  explicit RelationGraph(const std::vector<Relation>& relations,
                         const std::function<bool(const Relation&)>& keep = {});

  size_t nodeCount() const { return nodes_.size(); }
  // kNoNode when no relation names it.
  uint32_t node(std::string_view id) const { return nodes_.find(id); }
  std::string_view name(uint32_t node) const { return nodes_.name(node); }

  // Positions in the relation list, in stored order.
  struct Span {
    const uint32_t* first;
    const uint32_t* last;
    const uint32_t* begin() const { return first; }
    const uint32_t* end() const { return last; }
    size_t size() const { return static_cast<size_t>(last - first); }
  };
  Span outgoing(uint32_t node) const;  // relations whose subject is the node
  Span incoming(uint32_t node) const;  // relations whose object is the node

  uint32_t subjectNode(uint32_t relation) const { return subjectOf_[relation]; }
  uint32_t objectNode(uint32_t relation) const { return objectOf_[relation]; }

 private:
  NodeNumbers nodes_;
  std::vector<uint32_t> subjectOf_, objectOf_;  // per relation position
  std::vector<uint32_t> outStart_, outRelations_, inStart_, inRelations_;
};

// For each id, every relation at either end of it in stored order, with
// the id at the other end: the walk of path, which may cross a relation
// either way. A relation from an id to itself leads nowhere and is left out.
class RelationNeighbours {
 public:
  explicit RelationNeighbours(const std::vector<Relation>& relations);

  struct Neighbour {
    uint32_t node;
    uint32_t relation : 31;  // position in the relation list
    uint32_t forward : 1;    // crossed from subject to object
  };
  struct Span {
    const Neighbour* first;
    const Neighbour* last;
    const Neighbour* begin() const { return first; }
    const Neighbour* end() const { return last; }
  };

  const NodeNumbers& nodes() const { return nodes_; }
  Span of(uint32_t node) const {
    return {neighbours_.data() + start_[node],
            neighbours_.data() + start_[node + 1]};
  }

 private:
  NodeNumbers nodes_;
  std::vector<uint32_t> start_;  // per node, into neighbours_; one more
  std::vector<Neighbour> neighbours_;
};

// Whether `target` can be reached from `start` following relations from
// subject to object. A node always reaches itself; kNoNode reaches nothing.
bool graphReaches(const RelationGraph& graph, uint32_t start, uint32_t target);

// Whether `target` can be reached from `start` along relations of `verb`,
// from subject to object. A node always reaches itself.
bool reaches(const std::vector<Relation>& relations, std::string_view verb,
             std::string_view start, std::string_view target);

// The strongly connected component of every node, numbered from 0. Two
// nodes share a component exactly when each reaches the other. A relation
// between two components leads to the one with the smaller number.
std::vector<uint32_t> stronglyConnectedComponents(const RelationGraph& graph);

}  // namespace vetkar
