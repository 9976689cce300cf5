#pragma once

// Fetching an atom's bytes ahead of its use. A pass over a million relations
// reads the bytes of ids that no neighbour shares, each behind two loads
// that miss the cache (the place of the bytes, then the bytes): asking for
// those of the relations a few dozen places ahead lets their memory arrive
// while the ones in hand are used. Only ever a hint: a fetch of the wrong
// memory never faults, so whatever the atom table's layout, the results
// stay the same.

#include "core/atom.h"

namespace vetkar {

// The first step, for an atom used some way ahead: where its bytes are.
inline void fetchAtomPlace(Atom atom) {
  using namespace atom_table;
  uint32_t id = atom.index();
  if (id == 0) return;
  const char** block = blocks[id >> kBlockBits].load(std::memory_order_acquire);
  __builtin_prefetch(block + (id & kBlockMask));
}

// The second step, nearer: the bytes, with the size stored before them.
inline void fetchAtomBytes(Atom atom) {
  using namespace atom_table;
  uint32_t id = atom.index();
  if (id == 0) return;
  const char* bytes =
      blocks[id >> kBlockBits].load(std::memory_order_acquire)[id & kBlockMask];
  __builtin_prefetch(bytes - 8);
}

}  // namespace vetkar
