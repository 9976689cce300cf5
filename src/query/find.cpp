#include "query/find.h"

#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/relation_text.h"
#include "core/text.h"

namespace vetkar {

namespace {

// The match lines of one entity, in the order id, label, aliases, body.
std::vector<std::string> entityMatches(const Entity& entity,
                                       const CaselessFinder& query) {
  std::vector<std::string> lines;
  if (query.foundIn(entity.id)) lines.push_back("  matched id");
  if (query.foundIn(entity.label)) lines.push_back("  matched label");
  for (const std::string& alias : entity.aliases) {
    if (query.foundIn(alias)) lines.push_back("  matched alias: " + alias);
  }
  // Only the first matching body line is shown: a body can be long, and one
  // line is enough to tell why the entity was found.
  LineReader reader(entity.body);
  std::string_view line;
  while (reader.next(line)) {
    if (query.foundIn(line)) {
      lines.push_back("  matched body: " + std::string(trim(line)));
      break;
    }
  }
  return lines;
}

}  // namespace

std::string find(const Store& store, const std::string& text) {
  std::string_view trimmed = trim(text);
  if (trimmed.empty()) fail("empty search text");
  CaselessFinder query(trimmed);

  std::vector<std::string> blocks;
  for (const Entity& entity : store.entities) {
    std::vector<std::string> lines = entityMatches(entity, query);
    if (lines.empty()) continue;
    blocks.push_back("entity " + entity.id + " [" + entity.type + "] " +
                     entity.label + "\n" + join(lines, "\n"));
  }
  for (const Relation& relation : store.relations) {
    if (relation.note.empty() || !query.foundIn(relation.note)) continue;
    blocks.push_back("relation " + relationText(relation) +
                     "\n  matched note: " + relation.note);
  }
  if (blocks.empty()) return "no matches";
  return join(blocks, "\n");
}

}  // namespace vetkar
