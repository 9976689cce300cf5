#pragma once

// The shortest chain of relations between two entities, walked in either
// direction.

#include <cstdint>
#include <string>

#include "core/model.h"

namespace vetkar {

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
