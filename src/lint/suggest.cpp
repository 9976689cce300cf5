#include "lint/suggest.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "core/text.h"
#include "lint/triple_key.h"

namespace vetkar {

namespace {

bool isSupersedes(const Relation& r) { return r.verb == "supersedes"; }

bool isLive(const Store& store, std::string_view id) {
  const Entity* entity = store.entities.find(id);
  return entity != nullptr && !isTombstone(*entity);
}

// An ordered pair of ids, unlike PairKey.
struct IdPair {
  std::string_view first, second;
  bool operator==(const IdPair&) const = default;
};
struct IdPairHash {
  size_t operator()(const IdPair& pair) const {
    return combineHashes(combineHashes(0, pair.first), pair.second);
  }
};

// Relations naming each id, a relation naming it on both sides once.
std::unordered_map<std::string_view, size_t> relationCounts(
    const std::vector<Relation>& relations) {
  std::unordered_map<std::string_view, size_t> counts;
  for (const Relation& r : relations) {
    ++counts[r.subject];
    if (r.object != r.subject) ++counts[r.object];
  }
  return counts;
}

size_t countOf(const std::unordered_map<std::string_view, size_t>& counts,
               std::string_view id) {
  auto found = counts.find(id);
  return found == counts.end() ? 0 : found->second;
}

struct NameGroup {
  std::string key;
  std::vector<std::string_view> members;  // live ids in entity order
};

std::vector<NameGroup> nameGroups(const Store& store) {
  std::vector<NameGroup> groups;
  std::unordered_map<std::string, size_t> byKey;
  for (const Entity& entity : store.entities) {
    if (isTombstone(entity)) continue;
    auto addName = [&](const std::string& name) {
      std::string key = nameKey(name);
      if (key.empty()) return;
      auto [found, added] = byKey.try_emplace(key, groups.size());
      if (added) groups.push_back({std::move(key), {}});
      std::vector<std::string_view>& members = groups[found->second].members;
      // One entity's names are added together, so it can only be the last.
      if (members.empty() || members.back() != entity.id)
        members.push_back(entity.id);
    };
    addName(entity.label);
    for (const std::string& alias : entity.aliases) addName(alias);
  }
  return groups;
}

// Node numbers sorted by id; shared by the components that have the same.
using Heads = std::shared_ptr<const std::vector<uint32_t>>;

// The heads above every strongly connected component of a supersedes graph
// at once. All members of a component reach the same statements upwards, so
// a component's heads are its own single member when nothing supersedes it,
// and otherwise those of the components superseding its members. Asking
// each id on its own walks the whole chain above it, which costs n * n steps
// along a chain of n statements; this settles each component once.
std::vector<Heads> headsByComponent(const RelationGraph& supersedes,
                                    const std::vector<uint32_t>& component) {
  uint32_t count = 0;
  for (uint32_t c : component) count = std::max(count, c + 1);
  std::vector<std::vector<uint32_t>> members(count);
  for (uint32_t node = 0; node < component.size(); ++node)
    members[component[node]].push_back(node);
  auto byId = [&](uint32_t a, uint32_t b) {
    return supersedes.name(a) < supersedes.name(b);
  };
  Heads none = std::make_shared<const std::vector<uint32_t>>();
  std::vector<Heads> heads(count);
  std::vector<uint32_t> gatheredFor(count, UINT32_MAX);
  // A relation leads to a component numbered lower than its own, so the
  // components superseding this one are settled before it.
  for (uint32_t c = count; c-- > 0;) {
    const std::vector<uint32_t>& inside = members[c];
    if (inside.size() == 1 && supersedes.incoming(inside[0]).size() == 0) {
      heads[c] = std::make_shared<const std::vector<uint32_t>>(1, inside[0]);
      continue;
    }
    std::vector<const Heads*> above;
    for (uint32_t member : inside) {
      for (uint32_t relation : supersedes.incoming(member)) {
        uint32_t from = component[supersedes.subjectNode(relation)];
        if (from == c || gatheredFor[from] == c) continue;
        gatheredFor[from] = c;
        above.push_back(&heads[from]);
      }
    }
    bool shared = std::all_of(above.begin(), above.end(), [&](const Heads* h) {
      return *h == *above.front();
    });
    if (above.empty()) {
      heads[c] = none;
    } else if (shared) {
      heads[c] = *above.front();
    } else {
      std::vector<uint32_t> merged;
      for (const Heads* h : above)
        merged.insert(merged.end(), (*h)->begin(), (*h)->end());
      std::sort(merged.begin(), merged.end(), byId);
      merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
      heads[c] =
          std::make_shared<const std::vector<uint32_t>>(std::move(merged));
    }
  }
  return heads;
}

}  // namespace

std::vector<std::string> latestSuperseders(const RelationGraph& supersedes,
                                           std::string_view id) {
  std::vector<std::string> heads;
  uint32_t start = supersedes.node(id);
  if (start == RelationGraph::kNoNode) return heads;
  std::unordered_set<uint32_t> visited{start};
  std::vector<uint32_t> stack{start};
  while (!stack.empty()) {
    uint32_t current = stack.back();
    stack.pop_back();
    RelationGraph::Span newer = supersedes.incoming(current);
    // Every node is taken off the stack once, so each head is found once.
    if (newer.size() == 0) {
      if (current != start) heads.emplace_back(supersedes.name(current));
      continue;
    }
    for (uint32_t relation : newer) {
      uint32_t subject = supersedes.subjectNode(relation);
      if (visited.insert(subject).second) stack.push_back(subject);
    }
  }
  std::sort(heads.begin(), heads.end());
  return heads;
}

std::vector<std::string> latestSuperseders(
    const std::vector<Relation>& relations, const std::string& id) {
  return latestSuperseders(RelationGraph(relations, isSupersedes), id);
}

std::string nameKey(std::string_view text) {
  std::string key;
  for (char c : lowerAscii(text))
    if (c != '\t' && c != ' ' && c != '-' && c != '.' && c != '_') key += c;
  return key;
}

std::string lintSuggest(const Store& store) {
  std::vector<std::string> suggestions;

  RelationGraph supersedes(store.relations, isSupersedes);
  std::vector<uint32_t> component = stronglyConnectedComponents(supersedes);
  std::vector<Heads> heads = headsByComponent(supersedes, component);
  for (const Entity& entity : store.entities) {
    if (isTombstone(entity)) continue;
    uint32_t node = supersedes.node(entity.id);
    if (node == RelationGraph::kNoNode) continue;
    const std::vector<uint32_t>& above = *heads[component[node]];
    // A statement that nothing supersedes is its own head, and no news.
    if (above.empty() || above.front() == node) continue;
    std::vector<std::string> names;
    for (uint32_t head : above) names.emplace_back(supersedes.name(head));
    suggestions.push_back("[superseded] " + entity.id + " is superseded by " +
                          join(names, ", ") + " -> rm " + entity.id);
  }

  std::unordered_set<std::string_view> contradicted;
  for (const Relation& r : store.relations) {
    if (r.verb != "contradicts") continue;
    if (!isLive(store, r.object) || !isLive(store, r.subject)) continue;
    if (!contradicted.insert(r.object).second) continue;
    suggestions.push_back(
        "[contradicted] " + r.subject + " contradicts " + r.object + " (" +
        r.object + " is the older statement) -> supersede or rm " + r.object);
  }

  std::unordered_map<std::string_view, size_t> counts =
      relationCounts(store.relations);
  std::unordered_set<IdPair, IdPairHash> suggested;
  for (const NameGroup& group : nameGroups(store)) {
    const std::vector<std::string_view>& members = group.members;
    for (size_t i = 0; i < members.size(); ++i) {
      for (size_t j = i + 1; j < members.size(); ++j) {
        std::string_view b = members[i], a = members[j];
        size_t countA = countOf(counts, a), countB = countOf(counts, b);
        bool keepA = countA != countB ? countA > countB : a < b;
        std::string_view keeper = keepA ? a : b, other = keepA ? b : a;
        if (!suggested.insert({other, keeper}).second) continue;
        std::string otherId(other), keeperId(keeper);
        suggestions.push_back("[duplicate] " + otherId + " and " + keeperId +
                              " share label/alias '" + group.key +
                              "' -> merge " + otherId + " into " + keeperId);
      }
    }
  }

  for (const Entity& entity : store.entities) {
    if (isTombstone(entity) || entity.type == "preference") continue;
    if (countOf(counts, entity.id) == 0)
      suggestions.push_back("[orphan] " + entity.id +
                            " has no relations -> rm or link " + entity.id);
  }

  if (suggestions.empty()) return "no suggestions";
  std::string text;
  for (size_t i = 0; i < suggestions.size(); ++i) {
    if (i > 0) text += "\n";
    text += std::to_string(i + 1) + ". " + suggestions[i];
  }
  return text;
}

}  // namespace vetkar
