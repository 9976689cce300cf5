// list and find on a store that makes their texts in many runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/text.h"
#include "query/find.h"
#include "query/list.h"

namespace vetkar {
namespace {

// A store big enough to be shared out in many runs, its ids in no order and
// often alike for more than 16 bytes, with tombstones, several types, holes
// left by removed entities, and bodies, aliases and notes that a search
// finds in some.
Store manyEntities() {
  std::mt19937 random(11);
  const std::vector<std::string> stems = {
      "a", "service-", "service-lusin-pipeline-", "service-lusin-pipeline-x",
      "z", "\x7f",     "\xc3\xa9t\xc3\xa9-"};
  const std::vector<std::string> types = {"concept", "person", "tool"};
  Store store;
  for (int i = 0; i < 30000; ++i) {
    std::string id =
        stems[random() % stems.size()] + std::to_string(random() % 100000);
    Entity entity{
        id, "label " + std::to_string(i), "", {}, types[i % 3], "", "", id};
    if (random() % 7 == 0) entity.redirect = "a1";
    if (random() % 5 == 0) entity.body = "first line\n  a Memory here  \nend";
    if (random() % 11 == 0) entity.aliases = {"other", "MEMORY alias"};
    store.entities.put(std::move(entity));
  }
  for (int i = 0; i < 3000; ++i)
    store.entities.erase(stems[random() % stems.size()] +
                         std::to_string(random() % 100000));
  for (int i = 0; i < 40000; ++i)
    store.relations.push_back({"a1", "uses", "z" + std::to_string(i),
                               i % 3 == 0 ? "memory note" : ""});
  return store;
}

// "" when the two texts are alike, else the first line where they part: a
// whole text of many thousand lines would be shown twice over.
std::string firstDifference(const std::string& actual,
                            const std::string& expected) {
  if (actual == expected) return "";
  const std::vector<std::string_view> a = split(actual, '\n');
  const std::vector<std::string_view> b = split(expected, '\n');
  size_t line = 0;
  while (line < a.size() && line < b.size() && a[line] == b[line]) ++line;
  auto at = [&](const std::vector<std::string_view>& lines) {
    return line < lines.size() ? std::string(lines[line]) : "(end)";
  };
  return "line " + std::to_string(line + 1) + ": " + at(a) + " | expected " +
         at(b);
}

// list's lines made the obvious way: every entity asked for, sorted by id
// and written one after another.
std::string slowList(const Store& store, const ListOptions& options) {
  std::vector<const Entity*> kept;
  for (const Entity& entity : store.entities) {
    if (isTombstone(entity) && !options.all) continue;
    if (!options.type.empty() && entity.type != options.type) continue;
    kept.push_back(&entity);
  }
  std::sort(kept.begin(), kept.end(),
            [](const Entity* a, const Entity* b) { return a->id < b->id; });
  if (kept.empty()) return "no entities";
  std::vector<std::string> lines;
  for (const Entity* entity : kept)
    lines.push_back(isTombstone(*entity)
                        ? entity->id + " -> " + entity->redirect.str()
                        : entity->id + " [" + entity->type.str() + "] " +
                              entity->label);
  return join(lines, "\n");
}

TEST(List, ManyEntitiesComeInIdOrderAsOneSortWouldGive) {
  const Store store = manyEntities();
  const ListOptions cases[] = {
      {"", false}, {"", true}, {"person", false}, {"tool", true}};
  for (const ListOptions& options : cases) {
    const std::string expected = slowList(store, options);
    EXPECT_EQ(
        firstDifference(listText(listedEntities(store, options)), expected), "")
        << options.type << " " << options.all;
    // Enough lines that the text is made in many runs.
    EXPECT_GT(std::count(expected.begin(), expected.end(), '\n'), 5000);
  }
}

// find's blocks made the obvious way, one entity and one relation at a time.
std::string slowFind(const Store& store, const std::string& word) {
  CaselessFinder query(word);
  std::vector<std::string> blocks;
  for (const Entity& entity : store.entities) {
    std::string block;
    if (query.foundIn(entity.id)) block += "\n  matched id";
    if (query.foundIn(entity.label)) block += "\n  matched label";
    for (const std::string& alias : entity.aliases)
      if (query.foundIn(alias)) block += "\n  matched alias: " + alias;
    for (std::string_view line : split(entity.body, '\n')) {
      if (!query.foundIn(line)) continue;
      block += "\n  matched body: " + std::string(trim(line));
      break;
    }
    if (!block.empty())
      blocks.push_back("entity " + entity.id + " [" + entity.type.str() + "] " +
                       entity.label + block);
  }
  for (const Relation& relation : store.relations)
    if (!relation.note.empty() && query.foundIn(relation.note))
      blocks.push_back("relation " + relation.subject.str() + " " +
                       relation.verb.str() + " " + relation.object.str() +
                       "\n  matched note: " + relation.note.str());
  return blocks.empty() ? "no matches" : join(blocks, "\n");
}

TEST(Find, ManyMatchesComeInStoreOrderAsOnePassWouldGive) {
  const Store store = manyEntities();
  const struct {
    std::string word;
    size_t atLeast;  // matches, so that the text is made in many runs
  } cases[] = {{"memory", 10000}, {"label 2", 1000}, {"MEMORY ALIAS", 1000}};
  for (const auto& test : cases) {
    const std::string expected = slowFind(store, test.word);
    EXPECT_EQ(firstDifference(find(store, test.word), expected), "")
        << test.word;
    EXPECT_GE(findMatches(store, test.word).size(), test.atLeast) << test.word;
  }
}

// find makes its text from each search run's blocks as they are found; the
// blocks of findMatches, for the MCP server, are made into the same text
// another way. Both must be the text of one pass, also when the first runs
// find nothing, when only notes match and when nothing does.
TEST(Find, BothWaysOfMakingTheTextGiveThatOfOnePass) {
  const Store store = manyEntities();
  const struct {
    std::string word;
    bool matches;
  } cases[] = {{"memory", true},
               {"label 29998", true},
               {"NOTE", true},
               {"a1", true},
               {"no such word", false}};
  for (const auto& test : cases) {
    const std::string expected = slowFind(store, test.word);
    EXPECT_EQ(expected != "no matches", test.matches) << test.word;
    EXPECT_EQ(firstDifference(find(store, test.word), expected), "")
        << test.word;
    EXPECT_EQ(firstDifference(formatFindMatches(findMatches(store, test.word)),
                              expected),
              "")
        << test.word;
  }
}

}  // namespace
}  // namespace vetkar
