#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/model.h"
#include "core/worker_pool.h"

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

// Slots taken whole, with holes and repeated ids, must give the map that
// putting the present ones one by one gives (the first of an id kept), name
// every later one in rising position, and leave an index that lookups,
// replacements and erasures still agree with, on any number of threads.
TEST(EntityMap, AdoptKeepsTheFirstOfEachIdOnAnyThreads) {
  std::mt19937 random(5);
  for (size_t slots : {size_t{0}, size_t{1}, size_t{130}, size_t{5000}}) {
    size_t ids = slots / 2 + 1;
    std::vector<std::pair<bool, std::string>> drawn;  // present, id
    for (size_t i = 0; i < slots; ++i)
      drawn.emplace_back(random() % 9 != 0,
                         "id" + std::to_string(random() % ids));
    // Ids whose home is the last entry of a 4096-entry stretch of the
    // table, several of them on one: their probes run past the stretch that
    // one thread fills, and must still be placed, once each.
    if (slots > 4096) {
      std::vector<std::string> crowded;
      for (size_t k = 0; crowded.size() < 12; ++k) {
        std::string id = "crowd" + std::to_string(k);
        if ((std::hash<std::string_view>{}(id)&4095) == 4095)
          crowded.push_back(id);
      }
      for (size_t n = 0; n < 60; ++n)
        drawn[random() % slots].second = crowded[random() % crowded.size()];
    }

    // Every id drawn, present or not, and one never drawn.
    std::vector<std::string> names{"absent"};
    for (const auto& [present, id] : drawn) names.push_back(id);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());

    EntityMap expected;
    std::vector<size_t> expectedLosers;
    for (size_t i = 0; i < slots; ++i) {
      if (!drawn[i].first) continue;
      if (expected.contains(drawn[i].second))
        expectedLosers.push_back(i);
      else
        expected.put(entityNamed(drawn[i].second, std::to_string(i)));
    }

    // The entities either lie in their slots in order, or shuffled, as a
    // load that reads files in the order they are listed leaves them, with
    // `order` naming the slot of each position.
    std::vector<uint32_t> shuffled(slots);
    for (size_t i = 0; i < slots; ++i) shuffled[i] = static_cast<uint32_t>(i);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (bool inOrder : {true, false})
      for (unsigned threads : {1u, 2u, 3u, 8u, 16u}) {
        SCOPED_TRACE(std::to_string(slots) + " slots, " +
                     std::to_string(threads) + " threads, " +
                     (inOrder ? "in order" : "shuffled"));
        std::vector<EntityMap::Block> blocks;
        for (size_t i = 0; i < slots; i += EntityMap::kBlockSize)
          blocks.push_back(
              std::make_unique<EntityMap::Slot[]>(EntityMap::kBlockSize));
        for (size_t i = 0; i < slots; ++i) {
          size_t at = inOrder ? i : shuffled[i];
          EntityMap::Slot& slot =
              blocks[at / EntityMap::kBlockSize][at % EntityMap::kBlockSize];
          slot.present = drawn[i].first;
          slot.entity = entityNamed(drawn[i].second, std::to_string(i));
        }
        WorkerPool pool(threads);
        EntityMap map;
        std::vector<size_t> losers;
        map.adopt(std::move(blocks), slots,
                  inOrder ? std::vector<uint32_t>{} : shuffled, pool,
                  [&](size_t position, const Entity& entity) {
                    EXPECT_EQ(entity.id, drawn[position].second);
                    losers.push_back(position);
                  });
        EXPECT_EQ(losers, expectedLosers);
        ASSERT_EQ(map.size(), expected.size());
        std::vector<std::string> seen, want;
        for (const Entity& e : map) seen.push_back(e.id + "=" + e.label);
        for (const Entity& e : expected) want.push_back(e.id + "=" + e.label);
        EXPECT_EQ(seen, want);
        // Every id, then every other one erased, then all put back.
        for (size_t k = 0; k < names.size(); ++k) {
          const Entity* found = map.find(names[k]);
          const Entity* wanted = expected.find(names[k]);
          ASSERT_EQ(found != nullptr, wanted != nullptr) << names[k];
          if (found != nullptr) {
            EXPECT_EQ(found->label, wanted->label) << names[k];
          }
        }
        for (size_t k = 0; k < names.size(); k += 2)
          EXPECT_EQ(map.erase(names[k]), expected.contains(names[k]));
        for (size_t k = 0; k < names.size(); ++k) {
          EXPECT_EQ(map.contains(names[k]),
                    k % 2 == 1 && expected.contains(names[k]))
              << names[k];
          map.put(entityNamed(names[k], "again"));
        }
        EXPECT_EQ(map.size(), names.size());
        for (const std::string& name : names)
          EXPECT_EQ(map.find(name)->label, "again");
        // Those never erased keep their places; the others follow as put.
        std::vector<std::string> order, wantOrder;
        for (const Entity& e : map) order.push_back(e.id);
        for (const Entity& e : expected) {
          size_t k = std::lower_bound(names.begin(), names.end(), e.id) -
                     names.begin();
          if (k % 2 == 1) wantOrder.push_back(e.id);
        }
        std::unordered_set<std::string> kept(wantOrder.begin(),
                                             wantOrder.end());
        for (size_t k = 0; k < names.size(); ++k)
          if (kept.count(names[k]) == 0) wantOrder.push_back(names[k]);
        EXPECT_EQ(order, wantOrder);
      }
  }
}

}  // namespace
}  // namespace vetkar
