#include "query/prefs.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/graph.h"

namespace vetkar {

namespace {

// In precedence order: a later group wins on conflict.
constexpr std::string_view kGroupNames[] = {"everywhere", "machine", "person",
                                            "project"};
constexpr int kGroupCount = 4;
constexpr int kNotApplicable = -1;

bool isPreferenceScopeVerb(const Relation& relation) {
  return relation.verb == "applies-to" || relation.verb == "supersedes";
}

// The most specific group a preference's applies-to targets reach in the
// context: everywhere without targets, kNotApplicable when none matches.
int groupOf(const Store& store, const RelationGraph& graph,
            const Entity& preference, const Context& context) {
  uint32_t node = graph.node(preference.id);
  if (node == RelationGraph::kNoNode) return 0;
  bool hasTarget = false;
  int group = kNotApplicable;
  for (uint32_t position : graph.outgoing(node)) {
    const Relation& relation = store.relations[position];
    if (relation.verb != "applies-to") continue;
    hasTarget = true;
    const std::string& target = relation.object;
    if (!context.machineId.empty() && target == context.machineId)
      group = std::max(group, 1);
    if (!context.personId.empty() && target == context.personId)
      group = std::max(group, 2);
    if (!context.projectId.empty() && target == context.projectId)
      group = std::max(group, 3);
  }
  return hasTarget ? group : 0;
}

std::string idOrDash(const std::string& id) { return id.empty() ? "-" : id; }

}  // namespace

std::string preferencesReport(const Store& store, const Context& context) {
  // Only these two verbs take part, by their stored names.
  RelationGraph graph(store.relations, isPreferenceScopeVerb);

  struct Selected {
    const Entity* preference;
    int group;
  };
  std::vector<Selected> selected;
  for (const Entity& entity : store.entities) {
    if (entity.type != "preference" || isTombstone(entity)) continue;
    int group = groupOf(store, graph, entity, context);
    if (group != kNotApplicable) selected.push_back({&entity, group});
  }

  // Only a selected preference hides another, whatever the groups of the two.
  std::unordered_set<std::string_view> superseded;
  for (const Selected& choice : selected) {
    uint32_t node = graph.node(choice.preference->id);
    if (node == RelationGraph::kNoNode) continue;
    for (uint32_t position : graph.outgoing(node)) {
      const Relation& relation = store.relations[position];
      if (relation.verb == "supersedes") superseded.insert(relation.object);
    }
  }

  std::vector<const Entity*> groups[kGroupCount];
  for (const Selected& choice : selected) {
    if (!superseded.contains(choice.preference->id))
      groups[choice.group].push_back(choice.preference);
  }

  std::string text = "Preferences for person=" + idOrDash(context.personId) +
                     " machine=" + idOrDash(context.machineId) +
                     " project=" + idOrDash(context.projectId) +
                     ". Groups are in precedence order everywhere < machine < "
                     "person < project; later groups win on conflict.\n";
  bool shown = false;
  for (int group = 0; group < kGroupCount; ++group) {
    std::vector<const Entity*>& members = groups[group];
    if (members.empty()) continue;
    shown = true;
    std::sort(members.begin(), members.end(),
              [](const Entity* a, const Entity* b) { return a->id < b->id; });
    text += "\n## ";
    text += kGroupNames[group];
    text += "\n";
    for (const Entity* preference : members) {
      text += "\n### " + preference->label + " (" + preference->id + ")\n";
      if (!preference->body.empty()) text += preference->body + "\n";
    }
  }
  if (!shown) text += "\n(no applicable preferences)\n";
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string prefs(Store& store, const std::string& currentDirectory) {
  return preferencesReport(store, detectContext(store, currentDirectory));
}

}  // namespace vetkar
