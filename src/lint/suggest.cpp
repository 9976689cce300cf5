#include "lint/suggest.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "core/chunks.h"
#include "core/graph.h"
#include "core/names.h"
#include "core/relation_text.h"
#include "core/text.h"
#include "lint/pair_key.h"

namespace vetkar {

namespace {

bool isSupersedes(const Relation& r) { return r.verb == kSupersedes; }

bool isLive(const Store& store, std::string_view id) {
  const Entity* entity = store.entities.find(id);
  return entity != nullptr && !isTombstone(*entity);
}

// Relations naming each entity, by position in the index; a relation
// naming one on both sides counts once.
std::vector<uint32_t> relationCounts(const std::vector<Relation>& relations,
                                     const RelationEnds& ends,
                                     size_t entities) {
  std::vector<uint32_t> counts(entities, 0);
  for (size_t i = 0; i < relations.size(); ++i) {
    if (ends.subject[i] != EntityIndex::kNone) ++counts[ends.subject[i]];
    if (ends.object[i] != EntityIndex::kNone &&
        relations[i].object != relations[i].subject)
      ++counts[ends.object[i]];
  }
  return counts;
}

// The hash of nameKey(text), without making the key.
uint64_t nameKeyHash(std::string_view text) {
  uint64_t hash = 0xcbf29ce484222325ULL;  // 64-bit FNV-1a
  for (char c : text) {
    if (c == '\t' || c == ' ' || c == '-' || c == '.' || c == '_') continue;
    hash = (hash ^ static_cast<unsigned char>(lowerAsciiByte(c))) *
           0x100000001b3ULL;
  }
  return hash;
}

bool hasKey(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return c != '\t' && c != ' ' && c != '-' && c != '.' && c != '_';
  });
}

struct NameGroup {
  std::string key;
  std::vector<uint32_t> members;  // live entities, by position, in order
};

// The keys that two or more live entities share, in the order their first
// names are met (entities in order, each with its label, then its aliases).
// Each name is kept as a hash of its key and where it was met: sorting those
// brings equal keys together without holding a key for every name, and only
// names whose hashes collide have their keys made again and compared.
std::vector<NameGroup> nameGroups(const EntityIndex& index, WorkerPool& pool) {
  struct Name {
    uint64_t hash;
    uint32_t entity;  // position in the index
    uint32_t name;    // 0 for the label, i for alias i - 1
    bool operator<(const Name& other) const {
      return std::tie(hash, entity, name) <
             std::tie(other.hash, other.entity, other.name);
    }
  };
  // Hashing reads every label and alias: each piece of the entities hashes
  // its own, joined in entity order.
  constexpr size_t kNamePiece = 8192;
  std::vector<std::vector<Name>> pieceNames(
      pieceCount(index.size(), kNamePiece));
  forEachPiece(
      pool, index.size(), kNamePiece,
      [&](size_t piece, size_t first, size_t last) {
        for (size_t position = first; position < last; ++position) {
          const Entity& entity = index[position];
          if (isTombstone(entity)) continue;
          auto addName = [&](uint32_t name, const std::string& text) {
            if (hasKey(text))
              pieceNames[piece].push_back(
                  {nameKeyHash(text), static_cast<uint32_t>(position), name});
          };
          addName(0, entity.label);
          for (uint32_t i = 0; i < entity.aliases.size(); ++i)
            addName(i + 1, entity.aliases[i]);
        }
      });
  std::vector<Name> names = joinPieces(pieceNames);
  std::sort(names.begin(), names.end());
  auto textOf = [&](const Name& name) -> const std::string& {
    const Entity& entity = index[name.entity];
    return name.name == 0 ? entity.label : entity.aliases[name.name - 1];
  };

  struct Found {
    uint32_t entity, name;  // where the key was first met
    NameGroup group;
  };
  std::vector<Found> found;
  for (size_t first = 0; first < names.size();) {
    size_t last = first + 1;
    while (last < names.size() && names[last].hash == names[first].hash) ++last;
    if (last - first > 1) {
      // In the order met, so the stable sort keeps that order within a key.
      std::vector<std::pair<std::string, const Name*>> keyed;
      for (size_t i = first; i < last; ++i)
        keyed.emplace_back(nameKey(textOf(names[i])), &names[i]);
      std::stable_sort(
          keyed.begin(), keyed.end(),
          [](const auto& a, const auto& b) { return a.first < b.first; });
      for (size_t k = 0; k < keyed.size();) {
        Found group{keyed[k].second->entity,
                    keyed[k].second->name,
                    {keyed[k].first, {}}};
        std::vector<uint32_t>& members = group.group.members;
        size_t end = k;
        for (; end < keyed.size() && keyed[end].first == keyed[k].first;
             ++end) {
          uint32_t member = keyed[end].second->entity;
          // One entity's names are met together, so it can only be the last.
          if (members.empty() || members.back() != member)
            members.push_back(member);
        }
        if (members.size() > 1) found.push_back(std::move(group));
        k = end;
      }
    }
    first = last;
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return std::tie(a.entity, a.name) < std::tie(b.entity, b.name);
  });
  std::vector<NameGroup> groups;
  groups.reserve(found.size());
  for (Found& f : found) groups.push_back(std::move(f.group));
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

std::string nameKey(std::string_view text) {
  std::string key;
  for (char c : lowerAscii(text))
    if (c != '\t' && c != ' ' && c != '-' && c != '.' && c != '_') key += c;
  return key;
}

std::vector<std::string> lintSuggestions(const Store& store) {
  WorkerPool& pool = sharedPool();
  EntityIndex index(store.entities, pool);
  return lintSuggestions(store, index, findEnds(index, store.relations, pool),
                         pool);
}

std::vector<std::string> lintSuggestions(const Store& store,
                                         const EntityIndex& index,
                                         const RelationEnds& ends,
                                         WorkerPool& pool) {
  std::vector<std::string> suggestions;

  // A few hundred of a million relations supersede or contradict: they are
  // picked out on every thread, in stored order, and the rest is not
  // walked again.
  constexpr size_t kPiece = 16384;
  size_t pieces = pieceCount(store.relations.size(), kPiece);
  std::vector<std::vector<uint32_t>> pieceSupersedes(pieces),
      pieceContradicts(pieces);
  forEachPiece(
      pool, store.relations.size(), kPiece,
      [&](size_t piece, size_t first, size_t last) {
        for (size_t i = first; i < last; ++i) {
          const Relation& r = store.relations[i];
          if (isSupersedes(r))
            pieceSupersedes[piece].push_back(static_cast<uint32_t>(i));
          else if (r.verb == kContradicts)
            pieceContradicts[piece].push_back(static_cast<uint32_t>(i));
        }
      });
  auto gather = [&](const std::vector<std::vector<uint32_t>>& some) {
    std::vector<Relation> list;
    for (const std::vector<uint32_t>& positions : some)
      for (uint32_t i : positions) list.push_back(store.relations[i]);
    return list;
  };
  const std::vector<Relation> superseding = gather(pieceSupersedes);
  const std::vector<Relation> contradicting = gather(pieceContradicts);

  RelationGraph supersedes(superseding);
  std::vector<uint32_t> component = stronglyConnectedComponents(supersedes);
  std::vector<Heads> heads = headsByComponent(supersedes, component);
  // The statements in entity order: the live entity of each node, if any.
  std::vector<std::pair<uint32_t, uint32_t>> statements;  // position, node
  for (uint32_t node = 0; node < supersedes.nodeCount(); ++node) {
    uint32_t position = index.find(supersedes.name(node));
    if (position != EntityIndex::kNone && !isTombstone(index[position]))
      statements.emplace_back(position, node);
  }
  std::sort(statements.begin(), statements.end());
  for (auto [position, node] : statements) {
    const Entity& entity = index[position];
    const std::vector<uint32_t>& above = *heads[component[node]];
    // A statement that nothing supersedes is its own head, and no news.
    if (above.empty() || above.front() == node) continue;
    std::vector<std::string> names;
    for (uint32_t head : above) names.emplace_back(supersedes.name(head));
    suggestions.push_back("[superseded] " + entity.id + " is superseded by " +
                          join(names, ", ") + " -> rm " + entity.id);
  }

  std::unordered_set<std::string_view> contradicted;
  for (const Relation& r : contradicting) {
    if (!isLive(store, r.object) || !isLive(store, r.subject)) continue;
    if (!contradicted.insert(r.object).second) continue;
    suggestions.push_back(
        "[contradicted] " + relationText(r) + " (" + r.object +
        " is the older statement) -> supersede or rm " + r.object);
  }

  std::vector<uint32_t> counts =
      relationCounts(store.relations, ends, index.size());
  // Which of two ids is kept follows from the two alone, so a pair is
  // suggested once whichever way round it comes.
  std::unordered_set<PairKey, PairKeyHash> suggested;
  for (const NameGroup& group : nameGroups(index, pool)) {
    const std::vector<uint32_t>& members = group.members;
    for (size_t i = 0; i < members.size(); ++i) {
      for (size_t j = i + 1; j < members.size(); ++j) {
        std::string_view b = index[members[i]].id, a = index[members[j]].id;
        uint32_t countA = counts[members[j]], countB = counts[members[i]];
        bool keepA = countA != countB ? countA > countB : a < b;
        std::string_view keeper = keepA ? a : b, other = keepA ? b : a;
        if (!suggested.insert(PairKey(other, keeper)).second) continue;
        std::string otherId(other), keeperId(keeper);
        suggestions.push_back("[duplicate] " + otherId + " and " + keeperId +
                              " share label/alias '" + group.key +
                              "' -> merge " + otherId + " into " + keeperId);
      }
    }
  }

  for (uint32_t position = 0; position < index.size(); ++position) {
    const Entity& entity = index[position];
    if (isTombstone(entity) || entity.type == kPreferenceType) continue;
    if (counts[position] == 0)
      suggestions.push_back("[orphan] " + entity.id +
                            " has no relations -> rm or link " + entity.id);
  }

  return suggestions;
}

std::string lintSuggest(const Store& store) {
  return formatSuggestions(lintSuggestions(store));
}

std::string formatSuggestions(const std::vector<std::string>& suggestions) {
  if (suggestions.empty()) return "no suggestions";
  std::string text;
  for (size_t i = 0; i < suggestions.size(); ++i) {
    if (i > 0) text += "\n";
    text += std::to_string(i + 1) + ". " + suggestions[i];
  }
  return text;
}

}  // namespace vetkar
