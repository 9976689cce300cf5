#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/model.h"

namespace vetkar {
namespace {

Entity entityNamed(const std::string& id, const std::string& label) {
  Entity entity;
  entity.id = id;
  entity.label = label;
  return entity;
}

// Random puts, replacements and erases, many of them on ids that collide in
// a small table, checked after every step against a list kept in order: the
// lookups after erasing from the middle of a run of colliding ids are where
// an open-addressing table goes wrong.
TEST(EntityMap, AgreesWithAnOrderedListUnderRandomChanges) {
  std::mt19937 random(11);
  for (int round = 0; round < 40; ++round) {
    EntityMap map;
    std::vector<std::pair<std::string, std::string>> expected;  // id, label
    size_t ids = 5 + random() % 60;
    for (int step = 0; step < 400; ++step) {
      std::string id = "e" + std::to_string(random() % ids);
      auto held = std::find_if(expected.begin(), expected.end(),
                               [&](const auto& e) { return e.first == id; });
      if (random() % 3 == 0) {
        EXPECT_EQ(map.erase(id), held != expected.end());
        if (held != expected.end()) expected.erase(held);
      } else {
        std::string label = "l" + std::to_string(step);
        map.put(entityNamed(id, label));
        if (held != expected.end())
          held->second = label;  // a replacement keeps its place
        else
          expected.emplace_back(id, label);
      }
      ASSERT_EQ(map.size(), expected.size());
      std::vector<std::pair<std::string, std::string>> seen;
      for (const Entity& entity : map)
        seen.emplace_back(entity.id, entity.label);
      ASSERT_EQ(seen, expected) << "round " << round << " step " << step;
      for (size_t k = 0; k < ids; ++k) {
        std::string other = "e" + std::to_string(k);
        const Entity* found = std::as_const(map).find(other);
        auto want =
            std::find_if(expected.begin(), expected.end(),
                         [&](const auto& e) { return e.first == other; });
        ASSERT_EQ(found != nullptr, want != expected.end()) << other;
        if (found != nullptr) {
          EXPECT_EQ(found->label, want->second);
        }
      }
    }
  }
}

TEST(EntityMap, FindsByViewAndTellsAbsentFromEmpty) {
  EntityMap map;
  EXPECT_EQ(map.find("a"), nullptr);
  EXPECT_FALSE(map.erase("a"));
  map.reserve(3);
  map.put(entityNamed("", "empty id"));
  map.put(entityNamed("a-long-identifier-past-the-small-buffer", "x"));
  std::string key = "a-long-identifier-past-the-small-buffer";
  EXPECT_EQ(map.find(std::string_view(key))->label, "x");
  EXPECT_EQ(map.find("")->label, "empty id");
  EXPECT_TRUE(map.contains(""));
  EXPECT_FALSE(map.contains("a-long"));
}

}  // namespace
}  // namespace vetkar
