#pragma once

// The shortest chain of relations between two entities, walked in either
// direction.

#include <cstdint>
#include <string>
#include <vector>

#include "core/model.h"

namespace vetkar {

// How many hops path tries when not told.
inline constexpr int64_t kDefaultMaxDepth = 4;

// One hop of a path, in the direction of travel.
struct PathHop {
  std::string from;
  std::string to;
  const Relation* relation = nullptr;  // points into the Store
  bool forward = false;                // from is the relation's subject
  std::string line;                    // as printed: "x -verb-> y" and the like
};

struct PathResult {
  std::string start;  // the resolved ends
  std::string target;
  int64_t maxdepth = 0;
  bool found = false;  // also when both ends are one entity, with no hops
  std::vector<PathHop> hops;
};

// path's search and its text; path() is the two together.
PathResult findPath(const Store& store, const std::string& a,
                    const std::string& b, int64_t maxdepth);
std::string formatPath(const PathResult& result);

// A breadth-first search from the entity `a` resolves to towards the one `b`
// resolves to, over at most `maxdepth` relations taken in either direction.
// Of several shortest chains it reports the one whose nodes were each
// discovered first, neighbours taken in stored relation order. One line per
// hop reading from a to b ("x -verb-> y", "x <-verb- y", or "x -verb- y" for
// a symmetric verb), then "(n hops)". Returns "<id> (same entity)" when both
// resolve alike, and "no path between ..." when the search finds nothing.
// Raises the errors of resolveId, and "unknown verb: " for an undeclared verb
// on the reported chain.
std::string path(const Store& store, const std::string& a, const std::string& b,
                 int64_t maxdepth);

}  // namespace vetkar
