#include "store/relation_order.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "core/text.h"
#include "core/worker_pool.h"
#include "store/relations_file.h"

namespace vetkar {

namespace {

int compareTriple(const Relation& r, std::string_view subject,
                  std::string_view verb, std::string_view object) {
  if (int c = compareBytes(r.subject, subject); c != 0) return c;
  if (int c = compareBytes(r.verb, verb); c != 0) return c;
  return compareBytes(r.object, object);
}

bool before(const Relation& a, const Relation& b) {
  return compareRelations(a, b) < 0;
}

// Whether relations[i - 1] comes before relations[i] for every i in
// (first, last].
bool ascending(const std::vector<Relation>& relations, size_t first,
               size_t last) {
  for (size_t i = first + 1; i <= last; ++i)
    if (!before(relations[i - 1], relations[i])) return false;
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
  WorkerPool pool(threads);
  pool.run(pieces, [&](size_t k, unsigned) {
    if (!sorted.load(std::memory_order_relaxed)) return;
    size_t first = last * k / pieces, end = last * (k + 1) / pieces;
    if (!ascending(relations, first, end))
      sorted.store(false, std::memory_order_relaxed);
  });
  return sorted.load();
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
