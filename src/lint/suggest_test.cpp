/*
 * Checks lintSuggest against a second implementation that rescans the relation list for each
 * question. Both run on 3000 small random stores and must give the same text byte for byte, so
 * order, numbering and wording are all compared. The slow side shares only nameKey, join and the
 * entity map with the fast one, so nameKey gets expected values of its own. Further tests pin the
 * heads of chosen small graphs and run a chain long enough that walking it anew for each statement
 * would show.
 */
#include "lint/suggest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "core/testing.h"
#include "core/text.h"

namespace vetkar {
namespace {

// The suggestions written the slow and obvious way, one scan of all
// relations per question. The fast version must agree with it.
bool contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Walks upwards from x through the subjects that supersede each id; an id with no superseder is a
// head. With b over a and c over b, the walk from a goes a, b, c and returns only c. An id enters
// the stack once, by way of visited, so a cycle ends the walk and adds no head.
std::vector<std::string> slowLatestSuperseders(
    const std::vector<Relation>& relations, const std::string& x) {
  std::vector<std::string> visited{x}, stack{x}, result;
  while (!stack.empty()) {
    std::string c = stack.back();
    stack.pop_back();
    std::vector<std::string> subjects;
    for (const Relation& r : relations)
      if (r.verb == "supersedes" && r.object == c)
        subjects.emplace_back(r.subject);
    if (subjects.empty()) {
      // When nothing supersedes x, x is its own head and must give no suggestion.
      if (c != x && !contains(result, c)) result.push_back(c);
      continue;
    }
    for (const std::string& s : subjects) {
      if (contains(visited, s)) continue;
      stack.push_back(s);
      visited.push_back(s);
    }
  }
  // The heads are joined into the compared text, and lintSuggest lists them by id.
  std::sort(result.begin(), result.end());
  return result;
}

// A relation with the id on both sides adds one, not two, as in relationCounts; the count decides
// both the keeper of a duplicate pair and who is an orphan.
size_t slowRelationCount(const Store& store, const std::string& id) {
  size_t count = 0;
  for (const Relation& r : store.relations)
    if (r.subject == id || r.object == id) ++count;
  return count;
}

std::string slowSuggest(const Store& store) {
  std::vector<std::string> live;
  for (const Entity& e : store.entities)
    if (e.redirect.empty()) live.push_back(e.id);
  std::vector<std::string> list;

  // Only x has to be live: a head is named even when it is a tombstone or has no entity.
  for (const std::string& x : live) {
    std::vector<std::string> h = slowLatestSuperseders(store.relations, x);
    if (!h.empty())
      list.push_back("[superseded] " + x + " is superseded by " +
                     join(h, ", ") + " -> rm " + x);
  }

  std::vector<std::string> reported;
  for (const Relation& r : store.relations) {
    if (r.verb != "contradicts") continue;
    // An object is marked as reported only once both ends prove live, so an earlier relation with
    // a dead subject does not use up its one suggestion.
    if (contains(live, r.object) && contains(live, r.subject) &&
        !contains(reported, r.object)) {
      reported.emplace_back(r.object);
      list.push_back("[contradicted] " + r.subject + " contradicts " +
                     r.object + " (" + r.object +
                     " is the older statement) -> supersede or rm " + r.object);
    }
  }

  // A list, not a map, because the groups must stay in the order their keys are first met: that
  // order sets the numbering, and the key under which a pair sharing several is reported.
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  for (const std::string& id : live) {
    const Entity& e = *store.entities.find(id);
    std::vector<std::string> names{e.label};
    names.insert(names.end(), e.aliases.begin(), e.aliases.end());
    for (const std::string& name : names) {
      std::string key = nameKey(name);
      // A name made only of separators, such as "-", has no key and would otherwise group
      // unrelated entities.
      if (key.empty()) continue;
      auto group = std::find_if(groups.begin(), groups.end(),
                                [&](const auto& g) { return g.first == key; });
      if (group == groups.end()) {
        groups.push_back({key, {}});
        // The push_back may have moved the elements, so the iterator is taken again.
        group = groups.end() - 1;
      }
      // An entity whose label and alias give one key joins once, or it would be paired with
      // itself.
      if (!contains(group->second, id)) group->second.push_back(id);
    }
  }
  std::vector<std::pair<std::string, std::string>> done;
  for (const auto& [key, m] : groups) {
    for (size_t i = 0; i < m.size(); ++i) {
      for (size_t j = i + 1; j < m.size(); ++j) {
        std::string b = m[i], a = m[j];
        size_t cb = slowRelationCount(store, b),
               ca = slowRelationCount(store, a);
        // More relations win, and a tie goes to the smaller id: with 2 for b and 1 for a, b is
        // kept; with 1 each, a is.
        std::string keeper = ca > cb ? a : cb > ca ? b : std::min(a, b);
        std::string other = keeper == a ? b : a;
        if (std::find(done.begin(), done.end(), std::pair(other, keeper)) !=
            done.end())
          continue;
        done.push_back({other, keeper});
        list.push_back("[duplicate] " + other + " and " + keeper +
                       " share label/alias '" + key + "' -> merge " + other +
                       " into " + keeper);
      }
    }
  }

  for (const std::string& x : live)
    if (store.entities.find(x)->type != "preference" &&
        slowRelationCount(store, x) == 0)
      list.push_back("[orphan] " + x + " has no relations -> rm or link " + x);

  if (list.empty()) return "no suggestions";
  for (size_t i = 0; i < list.size(); ++i)
    list[i] = std::to_string(i + 1) + ". " + list[i];
  return join(list, "\n");
}

// Seven ids and few names make cycles, self relations, repeated relations and shared keys likely.
// The store depends only on the generator's state, so a failing seed can be run again.
Store randomStore(std::mt19937& random) {
  const std::vector<std::string> pool = {"a", "b", "c", "d", "e", "f", "g"};
  const std::vector<std::string> verbs = {"supersedes", "supersedes",
                                          "contradicts", "uses", "relates-to"};
  // Three spellings share the key "database", two share "x", and "-" has none.
  const std::vector<std::string> names = {
      "Data Base", "database", "DATA_BASE", "x", "X.", "-", "db", "other"};
  auto pick = [&](const std::vector<std::string>& from) {
    return from[random() % from.size()];
  };
  Store store;
  for (const std::string& id : pool) {
    // Relations may still name a skipped id, which gives ends without an entity, as "gone" does.
    if (random() % 6 == 0) continue;
    Entity e;
    e.id = e.file = id;
    e.type = random() % 5 == 0 ? "preference" : "concept";
    e.label = random() % 3 == 0 ? id : pick(names);
    for (size_t n = random() % 3; n > 0; --n) e.aliases.push_back(pick(names));
    if (random() % 5 == 0) e.redirect = pick(pool);
    store.entities.put(e);
  }
  for (size_t n = random() % 12; n > 0; --n)
    store.relations.push_back({random() % 10 == 0 ? "gone" : pick(pool),
                               pick(verbs), pick(pool), ""});
  return store;
}

TEST(Suggest, AgreesWithTheSlowPassesOnRandomGraphs) {
  // Counted so that a generator that stops producing a kind fails the test.
  size_t counts[4] = {};
  const char* kinds[4] = {"[superseded]", "[contradicted]", "[duplicate]",
                          "[orphan]"};
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    std::mt19937 random(seed);
    Store store = randomStore(random);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::string text = lintSuggest(store);
    ASSERT_EQ(text, slowSuggest(store));
    // Adds at most one per seed, so the totals below count stores that show a kind, not
    // suggestions.
    for (int k = 0; k < 4; ++k)
      counts[k] += text.find(kinds[k]) != std::string::npos;
  }
  for (int k = 0; k < 4; ++k) EXPECT_GT(counts[k], 100u) << kinds[k];
}

// The heads lintSuggest names above `id`, in a store where every id the
// relations name is a live entity.
std::vector<std::string> shownHeads(const std::vector<Relation>& relations,
                                    const std::string& id) {
  Store store;
  for (const Relation& r : relations)
    for (const std::string& end : {r.subject.str(), r.object.str()})
      store.entities.put(testing::testEntity(end));
  store.relations = relations;
  const std::string prefix = "[superseded] " + id + " is superseded by ";
  const std::string text = lintSuggest(store);
  for (std::string_view line : split(text, '\n')) {
    // Steps over the number and its ". " to the tag.
    size_t start = line.find(". ") + 2;
    if (line.substr(start, prefix.size()) != prefix) continue;
    std::string_view heads = line.substr(start + prefix.size());
    heads = heads.substr(0, heads.find(" -> rm "));
    std::vector<std::string> names;
    for (std::string_view name : split(heads, ','))
      names.emplace_back(trim(name));
    return names;
  }
  // No line for the id means no head, which the cases write as an empty list.
  return {};
}

TEST(Suggest, SupersededStatementsNameTheHeadsAboveThem) {
  struct Case {
    std::vector<Relation> relations;
    std::string id;
    std::vector<std::string> heads;
  } cases[] = {
      // a chain: only its head, never the id asked for
      {{{"b", "supersedes", "a", ""}, {"c", "supersedes", "b", ""}},
       "a",
       {"c"}},
      {{{"b", "supersedes", "a", ""}, {"c", "supersedes", "b", ""}}, "c", {}},
      // two heads come back sorted, each once even when reached twice
      {{{"c", "supersedes", "a", ""},
        {"b", "supersedes", "a", ""},
        {"b", "supersedes", "c", ""}},
       "a",
       {"b"}},
      {{{"c", "supersedes", "a", ""}, {"b", "supersedes", "a", ""}},
       "a",
       {"b", "c"}},
      // a cycle has no head; a head above a cycle is found
      {{{"a", "supersedes", "b", ""}, {"b", "supersedes", "a", ""}}, "a", {}},
      {{{"a", "supersedes", "b", ""},
        {"b", "supersedes", "a", ""},
        {"z", "supersedes", "b", ""}},
       "a",
       {"z"}},
      // other verbs and inverse names are not followed
      {{{"b", "superseded-by", "a", ""}, {"c", "uses", "a", ""}}, "a", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shownHeads(c.relations, c.id), c.heads) << c.id;
}

TEST(Suggest, LongSupersedesChainIsWalkedOnce) {
  // Each statement of a long history supersedes the one before it. Walking
  // the chain above every statement anew takes minutes at this length.
  constexpr int kLength = 50000;
  Store store;
  auto id = [](int n) {
    char text[16];
    // Zero padding makes byte order equal number order, which the first and last lines expected
    // below rely on.
    std::snprintf(text, sizeof text, "s%06d", n);
    return std::string(text);
  };
  for (int n = 0; n < kLength; ++n) {
    Entity e;
    e.id = e.file = e.label = id(n);
    e.type = "concept";
    store.entities.put(e);
    if (n > 0) store.relations.push_back({id(n), "supersedes", id(n - 1), ""});
  }
  std::string text = lintSuggest(store);
  std::vector<std::string_view> lines = split(text, '\n');
  // Every statement but the newest gives one line; the labels differ and each id has a relation,
  // so no duplicate or orphan is added.
  ASSERT_EQ(lines.size(), size_t{kLength - 1});
  EXPECT_EQ(lines.front(),
            "1. [superseded] s000000 is superseded by s049999 -> rm s000000");
  EXPECT_EQ(lines.back(),
            "49999. [superseded] s049998 is superseded by s049999 -> rm "
            "s049998");
}

TEST(Suggest, NameKey) {
  EXPECT_EQ(nameKey("Data-Base"), "database");
  EXPECT_EQ(nameKey("data base"), "database");
  EXPECT_EQ(nameKey("DATA_BASE"), "database");
  EXPECT_EQ(nameKey("v1.2\tX"), "v12x");
  EXPECT_EQ(nameKey("Ünï Code"), "Ünïcode");  // only ASCII letters fold
  EXPECT_EQ(nameKey(" -._"), "");
}

}  // namespace
}  // namespace vetkar
