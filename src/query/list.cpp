#include "query/list.h"

#include <algorithm>

#include "core/error.h"
#include "core/text.h"

namespace vetkar {

namespace {

void requireKnownType(const Store& store, const std::string& type) {
  std::vector<std::string> known;
  for (const TypeDecl& decl : store.types) {
    if (decl.name == type) return;
    known.push_back(decl.name);
  }
  // A type the schema lost still names the entities that have it.
  for (const Entity& entity : store.entities)
    if (entity.type == type) return;
  fail("unknown type: " + type + " (known: " + join(known, ", ") + ")");
}

}  // namespace

std::vector<const Entity*> listedEntities(const Store& store,
                                          const ListOptions& options) {
  if (!options.type.empty()) requireKnownType(store, options.type);
  std::vector<const Entity*> listed;
  for (const Entity& entity : store.entities) {
    if (isTombstone(entity) && !options.all) continue;
    if (!options.type.empty() && entity.type != options.type) continue;
    listed.push_back(&entity);
  }
  std::sort(listed.begin(), listed.end(),
            [](const Entity* a, const Entity* b) { return a->id < b->id; });
  return listed;
}

namespace {

// The lines into `out`, a string or a count of its bytes.
template <typename Out>
void writeList(const std::vector<const Entity*>& entities, Out& out) {
  bool first = true;
  for (const Entity* entity : entities) {
    if (!first) out += '\n';
    first = false;
    out += entity->id;
    if (isTombstone(*entity)) {
      out += " -> ";
      out += entity->redirect;
    } else {
      out += " [";
      out += entity->type;
      out += "] ";
      out += entity->label;
    }
  }
}

}  // namespace

std::string listText(const std::vector<const Entity*>& entities) {
  if (entities.empty()) return "no entities";
  // A line for every entity.
  return textMadeAtItsSize([&](auto& out) { writeList(entities, out); });
}

}  // namespace vetkar
