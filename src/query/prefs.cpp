/*
 * Chooses the preferences that apply in a context and prints them by scope. Selection runs in two
 * passes: the first gives each live preference a group from its applies-to relations or drops it,
 * and the second removes those superseded by a preference that survived the first. Both read one
 * graph of just the two verbs involved, whose positions index the store's relations. The result
 * points at entities in the store, so it must be used before those entities move or go away.
 */
#include "query/prefs.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/atom.h"
#include "core/graph.h"
#include "core/names.h"

namespace vetkar {

namespace {

// The two verbs that take part, by their stored names, as atoms: a million
// relations are sorted out by one integer comparison each.
struct ScopeVerbs {
  Atom appliesTo{kAppliesTo};
  Atom supersedes{kSupersedes};
};

// The most specific group a preference's applies-to targets reach in the
// context: everywhere without targets, nothing when none matches.
std::optional<ScopeGroup> groupOf(const Store& store,
                                  const RelationGraph& graph,
                                  const ScopeVerbs& verbs,
                                  const Entity& preference,
                                  const Context& context) {
  // A preference without a node has no relation of either verb, so it has no targets and applies
  // everywhere.
  uint32_t node = graph.node(preference.id);
  if (node == RelationGraph::kNoNode) return ScopeGroup::kEverywhere;
  bool hasTarget = false;
  std::optional<ScopeGroup> group;
  auto reach = [&](const std::string& id, std::string_view target,
                   ScopeGroup candidate) {
    // An empty context id matches nothing. The greatest matching group wins whatever the relation
    // order: a preference aimed at both the current machine and the current project lands in
    // project.
    if (!id.empty() && target == id && (!group || *group < candidate))
      group = candidate;
  };
  for (uint32_t position : graph.outgoing(node)) {
    const Relation& relation = store.relations[position];
    if (relation.verb != verbs.appliesTo) continue;
    hasTarget = true;
    reach(context.machineId, relation.object, ScopeGroup::kMachine);
    reach(context.personId, relation.object, ScopeGroup::kPerson);
    reach(context.projectId, relation.object, ScopeGroup::kProject);
  }
  // One whose targets all miss returns an empty optional and is dropped, while one with only
  // supersedes relations still counts as everywhere.
  return hasTarget ? group : ScopeGroup::kEverywhere;
}

std::string idOrDash(const std::string& id) { return id.empty() ? "-" : id; }

}  // namespace

PreferenceGroups selectPreferences(const Store& store, const Context& context) {
  const ScopeVerbs verbs;
  RelationGraph graph(store.relations, [&](const Relation& relation) {
    return relation.verb == verbs.appliesTo ||
           relation.verb == verbs.supersedes;
  });

  struct Selected {
    const Entity* preference;
    ScopeGroup group;
  };
  std::vector<Selected> selected;
  for (const Entity& entity : store.entities) {
    if (entity.type != kPreferenceType || isTombstone(entity)) continue;
    std::optional<ScopeGroup> group =
        groupOf(store, graph, verbs, entity, context);
    if (group) selected.push_back({&entity, *group});
  }

  // Only a selected preference hides another, whatever the groups of the two.
  std::unordered_set<std::string_view> superseded;
  // Hiding is decided before anything is removed, so a superseded preference still hides others:
  // if A supersedes B and B supersedes C, with all three selected, only A remains. If A is out of
  // context, B stays and C is hidden.
  for (const Selected& choice : selected) {
    uint32_t node = graph.node(choice.preference->id);
    if (node == RelationGraph::kNoNode) continue;
    for (uint32_t position : graph.outgoing(node)) {
      const Relation& relation = store.relations[position];
      if (relation.verb == verbs.supersedes) superseded.insert(relation.object);
    }
  }

  // Indexed by the enum's value, so the loop below emits groups in precedence order only while the
  // enumerators keep that order.
  std::vector<const Entity*> groups[kScopeGroupCount];
  for (const Selected& choice : selected) {
    if (!superseded.contains(choice.preference->id))
      groups[static_cast<size_t>(choice.group)].push_back(choice.preference);
  }

  PreferenceGroups result{context, {}};
  for (size_t group = 0; group < kScopeGroupCount; ++group) {
    std::vector<const Entity*>& members = groups[group];
    if (members.empty()) continue;
    // Sorting by id keeps the output independent of the order in which the store yields entities.
    std::sort(members.begin(), members.end(),
              [](const Entity* a, const Entity* b) { return a->id < b->id; });
    result.groups.emplace_back(static_cast<ScopeGroup>(group),
                               std::move(members));
  }
  return result;
}

std::string formatPreferences(const PreferenceGroups& selection) {
  const Context& context = selection.context;
  std::string text = "Preferences for person=" + idOrDash(context.personId) +
                     " machine=" + idOrDash(context.machineId) +
                     " project=" + idOrDash(context.projectId) +
                     ". Groups are in precedence order everywhere < machine < "
                     "person < project; later groups win on conflict.\n";
  bool shown = false;
  for (const auto& [group, members] : selection.groups) {
    shown = true;
    text += "\n## ";
    text += scopeGroupName(group);
    text += "\n";
    for (const Entity* preference : members) {
      text += "\n### " + preference->label + " (" + preference->id + ")\n";
      // A preference with an empty body shows its heading alone. Line breaks ending a body are
      // kept between entries, but those at the very end of the text are trimmed.
      if (!preference->body.empty()) text += preference->body + "\n";
    }
  }
  if (!shown) text += "\n(no applicable preferences)\n";
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string preferencesReport(const Store& store, const Context& context) {
  return formatPreferences(selectPreferences(store, context));
}

// Detection takes the store as mutable and finishes before the selection starts, so the entity
// pointers are gathered only after any change it makes.
std::string prefs(Store& store, const std::string& currentDirectory) {
  return preferencesReport(store, detectContext(store, currentDirectory));
}

}  // namespace vetkar
