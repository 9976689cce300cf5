#include "store/relation_order.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "core/chunks.h"
#include "core/text.h"
#include "store/relations_file.h"

namespace vetkar {

namespace {

int compareTriple(const Relation& r, std::string_view subject,
                  std::string_view verb, std::string_view object) {
  if (int c = compareBytes(r.subject, subject); c != 0) return c;
  if (int c = compareBytes(r.verb, verb); c != 0) return c;
  return compareBytes(r.object, object);
}

// Whether relations[i - 1] comes before relations[i] for every i in
// (first, last].
bool ascending(const std::vector<Relation>& relations, size_t first,
               size_t last) {
  // Neighbours mostly share subject and verb, and then their objects'
  // bytes decide: atoms that no neighbour uses, in no cache. They are
  // fetched some relations ahead, and the views of a group are taken in one
  // tight pass before any is compared.
  constexpr size_t kGroup = 64, kAhead = 16;
  std::string_view subjects[kGroup + 1], objects[kGroup + 1];
  subjects[0] = relations[first].subject.view();
  objects[0] = relations[first].object.view();
  for (size_t start = first + 1; start <= last; start += kGroup) {
    size_t count = std::min(kGroup, last + 1 - start);
    for (size_t k = 0; k < count; ++k) {
      size_t at = start + k;
      if (at + 2 * kAhead <= last) {
        relations[at + 2 * kAhead].subject.prefetchPlace();
        relations[at + 2 * kAhead].object.prefetchPlace();
      }
      if (at + kAhead <= last) {
        relations[at + kAhead].subject.prefetch();
        relations[at + kAhead].object.prefetch();
      }
      subjects[k + 1] = relations[at].subject.view();
      objects[k + 1] = relations[at].object.view();
    }
    for (size_t k = 0; k < count; ++k) {
      const Relation& a = relations[start + k - 1];
      const Relation& b = relations[start + k];
      int c;
      if (a.subject != b.subject)
        c = compareBytes(subjects[k], subjects[k + 1]);
      else if (a.verb != b.verb)
        c = compareBytes(a.verb, b.verb);
      else
        c = a.object == b.object ? 0 : compareBytes(objects[k], objects[k + 1]);
      if (c >= 0) return false;
    }
    subjects[0] = subjects[count];
    objects[0] = objects[count];
  }
  return true;
}

}  // namespace

bool inSavedOrder(const std::vector<Relation>& relations) {
  // Below a share of this many, starting threads costs more than the pass.
  constexpr size_t kShare = size_t{1} << 16;
  return inSavedOrder(
      relations,
      static_cast<unsigned>(std::min<size_t>(
          loadingThreads(), (relations.size() + kShare - 1) / kShare)));
}

bool inSavedOrder(const std::vector<Relation>& relations, unsigned threads) {
  if (relations.size() < 2) return true;
  size_t last = relations.size() - 1;
  if (threads <= 1) return ascending(relations, 0, last);
  // Each piece checks the pairs that end inside it, so together the pieces
  // check every neighbouring pair once.
  size_t pieces = size_t{threads} * 4;
  std::atomic<bool> sorted{true};
  sharedPool().run(pieces, [&](size_t k, unsigned) {
    if (!sorted.load(std::memory_order_relaxed)) return;
    size_t first = last * k / pieces, end = last * (k + 1) / pieces;
    if (!ascending(relations, first, end))
      sorted.store(false, std::memory_order_relaxed);
  });
  return sorted.load();
}

std::vector<Relation> normalizeChangedRelations(
    std::vector<Relation> relations, const std::vector<uint32_t>& changed) {
  if (changed.empty()) return relations;
  size_t size = relations.size(), count = changed.size();
  // The changed relations, taken out. Of the others, those before
  // changed[i] in the list number changed[i] - i: an unchanged relation
  // with the same triple goes before this one exactly when it is among
  // them, as a stable sort orders the two.
  struct Moved {
    Relation relation;
    size_t before;
  };
  std::vector<Moved> moved(count);
  for (size_t i = 0; i < count; ++i)
    moved[i] = {relations[changed[i]], changed[i] - i};
  size_t kept = changed[0];
  for (size_t i = changed[0], next = 0; i < size; ++i) {
    if (next < count && changed[next] == i)
      ++next;
    else
      relations[kept++] = relations[i];
  }
  // The others keep their saved order, so each changed one finds its place
  // among them by binary search.
  std::stable_sort(moved.begin(), moved.end(),
                   [](const Moved& a, const Moved& b) {
                     return compareRelations(a.relation, b.relation) < 0;
                   });
  std::vector<size_t> places(count);
  for (size_t i = 0; i < count; ++i) {
    const Moved& m = moved[i];
    size_t low = 0, high = kept;
    while (low < high) {
      size_t middle = low + (high - low) / 2;
      int c = compareRelations(relations[middle], m.relation);
      if (c < 0 || (c == 0 && middle < m.before))
        low = middle + 1;
      else
        high = middle;
    }
    places[i] = low;
  }
  // From the back, every unchanged relation moves once, to make room for
  // the changed ones after it.
  size_t end = kept;
  for (size_t i = count; i-- > 0;) {
    std::move_backward(
        relations.begin() + static_cast<std::ptrdiff_t>(places[i]),
        relations.begin() + static_cast<std::ptrdiff_t>(end),
        relations.begin() + static_cast<std::ptrdiff_t>(end + i + 1));
    relations[places[i] + i] = moved[i].relation;
    end = places[i];
  }
  // Identical triples now stand together.
  size_t last = 0;
  for (size_t i = 1; i < size; ++i) {
    if (sameTriple(relations[last], relations[i])) {
      if (relations[last].note.empty())
        relations[last].note = relations[i].note;
      continue;
    }
    if (++last != i) relations[last] = relations[i];
  }
  relations.resize(last + 1);
  return relations;
}

size_t triplePosition(const std::vector<Relation>& relations,
                      std::string_view subject, std::string_view verb,
                      std::string_view object) {
  auto found = std::partition_point(
      relations.begin(), relations.end(), [&](const Relation& r) {
        return compareTriple(r, subject, verb, object) < 0;
      });
  return static_cast<size_t>(found - relations.begin());
}

std::pair<size_t, size_t> subjectVerbRange(
    const std::vector<Relation>& relations, std::string_view subject,
    std::string_view verb) {
  auto order = [&](const Relation& r) {
    if (int c = compareBytes(r.subject, subject); c != 0) return c;
    return compareBytes(r.verb, verb);
  };
  auto first =
      std::partition_point(relations.begin(), relations.end(),
                           [&](const Relation& r) { return order(r) < 0; });
  auto last = std::partition_point(
      first, relations.end(), [&](const Relation& r) { return order(r) == 0; });
  return {static_cast<size_t>(first - relations.begin()),
          static_cast<size_t>(last - relations.begin())};
}

bool reachesInSavedOrder(const std::vector<Relation>& relations,
                         std::string_view verb, std::string_view start,
                         std::string_view target) {
  if (start == target) return true;
  std::unordered_set<std::string_view> seen{start};
  std::vector<std::string_view> pending{start};
  while (!pending.empty()) {
    std::string_view node = pending.back();
    pending.pop_back();
    auto [first, last] = subjectVerbRange(relations, node, verb);
    for (size_t i = first; i < last; ++i) {
      std::string_view next = relations[i].object;
      if (next == target) return true;
      if (seen.insert(next).second) pending.push_back(next);
    }
  }
  return false;
}

}  // namespace vetkar
