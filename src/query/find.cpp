#include "query/find.h"

#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/relation_text.h"
#include "core/text.h"

namespace vetkar {

namespace {

// What matched in one entity, in the order id, label, aliases, body.
std::vector<std::string> entityMatches(const Entity& entity,
                                       const CaselessFinder& query) {
  std::vector<std::string> lines;
  if (query.foundIn(entity.id)) lines.push_back("id");
  if (query.foundIn(entity.label)) lines.push_back("label");
  for (const std::string& alias : entity.aliases) {
    if (query.foundIn(alias)) lines.push_back("alias: " + alias);
  }
  // Only the first matching body line is shown: a body can be long, and one
  // line is enough to tell why the entity was found.
  LineReader reader(entity.body);
  std::string_view line;
  while (reader.next(line)) {
    if (query.foundIn(line)) {
      lines.push_back("body: " + std::string(trim(line)));
      break;
    }
  }
  return lines;
}

}  // namespace

std::vector<FindMatch> findMatches(const Store& store,
                                   const std::string& text) {
  std::string_view trimmed = trim(text);
  if (trimmed.empty()) fail("empty search text");
  CaselessFinder query(trimmed);

  std::vector<FindMatch> matches;
  for (const Entity& entity : store.entities) {
    std::vector<std::string> lines = entityMatches(entity, query);
    if (!lines.empty()) matches.push_back({&entity, nullptr, std::move(lines)});
  }
  for (const Relation& relation : store.relations) {
    if (relation.note.empty() || !query.foundIn(relation.note)) continue;
    matches.push_back({nullptr, &relation, {"note: " + relation.note}});
  }
  return matches;
}

std::string formatFindMatches(const std::vector<FindMatch>& matches) {
  if (matches.empty()) return "no matches";
  std::vector<std::string> blocks;
  for (const FindMatch& match : matches) {
    std::string block = match.entity != nullptr
                            ? "entity " + match.entity->id + " [" +
                                  match.entity->type + "] " +
                                  match.entity->label
                            : "relation " + relationText(*match.relation);
    for (const std::string& matched : match.matched)
      block += "\n  matched " + matched;
    blocks.push_back(std::move(block));
  }
  return join(blocks, "\n");
}

std::string find(const Store& store, const std::string& text) {
  return formatFindMatches(findMatches(store, text));
}

}  // namespace vetkar
