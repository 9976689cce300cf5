#include "store/cycles.h"

#include "core/graph.h"
#include "core/names.h"
#include "core/relation_text.h"

namespace vetkar {

std::vector<std::string> findCycles(const std::vector<Relation>& relations) {
  std::vector<std::string> messages;
  for (std::string_view verb : kAcyclicVerbs) {
    RelationGraph graph(relations,
                        [verb](const Relation& r) { return r.verb == verb; });
    // A relation closes a cycle exactly when its object reaches its subject,
    // that is when both ends share a strongly connected component.
    std::vector<uint32_t> component = stronglyConnectedComponents(graph);
    for (size_t i = 0; i < relations.size(); ++i) {
      const Relation& r = relations[i];
      if (r.verb != verb) continue;
      if (r.subject == r.object ||
          component[graph.subjectNode(static_cast<uint32_t>(i))] ==
              component[graph.objectNode(static_cast<uint32_t>(i))])
        messages.push_back(std::string(verb) +
                           " cycle through: " + relationText(r));
    }
  }
  return messages;
}

}  // namespace vetkar
