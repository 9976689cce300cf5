#pragma once

// An index over a list of relations: the ids they name, numbered densely, and
// for each id the relations leaving and entering it, in stored order. path,
// reaches, the cycle search, rm, prefs and the lint passes walk this instead
// of scanning every relation for every node.

#include <bit>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/atom.h"
#include "core/model.h"

namespace vetkar {

// Dense numbers for the ids that relations name, from 0 in the order they
// are first added.
class NodeNumbers {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // The number of `id`, a new one when it has none yet.
  uint32_t add(Atom id) {
    if (id.index() >= byAtom_.size()) widen(id);
    uint32_t& number = byAtom_[id.index()];
    if (number == kNone) {
      number = static_cast<uint32_t>(names_.size());
      names_.push_back(id);
    }
    return number;
  }
  uint32_t find(Atom id) const {  // kNone when it has none
    return id.index() < byAtom_.size() ? byAtom_[id.index()] : kNone;
  }
  std::string_view name(uint32_t number) const { return names_[number]; }
  size_t size() const { return names_.size(); }

 private:
  void widen(Atom id);
  // Numbers by Atom::index(): finding an id reads one array entry, with no
  // hashing and no comparing of bytes. Only looked up, never walked, so no
  // order comes from an atom's number.
  std::vector<uint32_t> byAtom_;
  std::vector<Atom> names_;
};

class RelationGraph {
 public:
  static constexpr uint32_t kNoNode = NodeNumbers::kNone;

  // Indexes the relations for which `keep` is true (all when it is empty).
  // `keep` is asked on the process's pool, from several threads at once.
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

  // The ends of a relation the graph holds.
  uint32_t subjectNode(uint32_t relation) const {
    return subjectOf_[rank(relation)];
  }
  uint32_t objectNode(uint32_t relation) const {
    return objectOf_[rank(relation)];
  }

 private:
  // A held relation's place among those held. A graph of one verb holds
  // few of a million relations: their ends are kept for them alone, found
  // through a bit a relation and a count every 64, where two numbers for
  // every relation would be eight bytes each.
  uint32_t rank(uint32_t relation) const {
    if (heldBits_.empty()) return relation;  // every relation is held
    const uint64_t below =
        heldBits_[relation / 64] & ((uint64_t{1} << (relation % 64)) - 1);
    return heldBefore_[relation / 64] +
           static_cast<uint32_t>(std::popcount(below));
  }

  NodeNumbers nodes_;
  std::vector<uint64_t> heldBits_;    // empty when every relation is held
  std::vector<uint32_t> heldBefore_;  // held relations before each 64
  std::vector<uint32_t> subjectOf_, objectOf_;  // per held relation
  std::vector<uint32_t> outStart_, outRelations_, inStart_, inRelations_;
};

// For each id, the id at the other end of every relation at either end of
// it, in stored relation order: the walk of path, which may cross a
// relation either way. A relation from an id to itself leads nowhere and is
// left out. Ids are known by their atoms' numbers (Atom::index()), so
// nothing is numbered first, which would take one pass in order. Four bytes
// a neighbour, two a relation: which relation led from one id to the next
// is asked of firstCrossings only for the few a path takes.
class RelationNeighbours {
 public:
  // Built on the process's pool in runs of `runSize` relations; the graph
  // is the same for any run size and any number of threads.
  explicit RelationNeighbours(const std::vector<Relation>& relations,
                              size_t runSize = 65536);

  struct Span {
    const uint32_t* first;
    const uint32_t* last;
    const uint32_t* begin() const { return first; }
    const uint32_t* end() const { return last; }
  };

  // Above every atom number a relation of the graph names, and above the
  // empty atom's.
  size_t nodeCount() const { return start_.size() - 1; }
  // An atom no relation names has no neighbours.
  Span of(uint32_t node) const {
    if (node >= nodeCount()) return {nullptr, nullptr};
    return {neighbours_.data() + start_[node],
            neighbours_.data() + start_[node + 1]};
  }

 private:
  std::vector<uint32_t> start_;  // per atom number, into neighbours_; one more
  std::vector<uint32_t> neighbours_;
};

// The first relation in stored order between two ids, either way round.
struct Crossing {
  uint32_t relation = UINT32_MAX;  // position in the relation list
  bool forward = false;            // its subject is the first of the two ids
};

// For a chain of distinct atom numbers, the first relation between
// chain[k] and chain[k + 1] for every k (UINT32_MAX where none is): the one
// that the walk of RelationNeighbours::of(chain[k]) meets first leading to
// chain[k + 1]. Searched on the process's pool in runs of `runSize`.
std::vector<Crossing> firstCrossings(const std::vector<Relation>& relations,
                                     const std::vector<uint32_t>& chain,
                                     size_t runSize = 65536);

// The atom numbers of a shortest chain from `start` to `target` (two
// different atoms made before the call), over at most `maxdepth` relations
// taken either way, from start to target; empty when there is none. Of
// several shortest chains, the one whose nodes were each reached first in a
// breadth-first walk that takes a node's neighbours in stored relation
// order. No chain passes through the empty id. The first `scannedLevels`
// depths are each found by one scan of every relation, shared out on the
// process's pool in runs of `runSize`; a search that needs more depths walks
// a RelationNeighbours instead. The chain is the same either way.
std::vector<uint32_t> shortestChain(const std::vector<Relation>& relations,
                                    uint32_t start, uint32_t target,
                                    int64_t maxdepth, size_t scannedLevels = 16,
                                    size_t runSize = 16384);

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
