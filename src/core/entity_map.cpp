#include "core/model.h"

namespace vetkar {

const Entity* EntityMap::find(std::string_view id) const {
  auto found = index_.find(id);
  return found == index_.end() ? nullptr : &slots_[found->second].entity;
}

Entity* EntityMap::find(std::string_view id) {
  auto found = index_.find(id);
  return found == index_.end() ? nullptr : &slots_[found->second].entity;
}

void EntityMap::put(Entity entity) {
  auto found = index_.find(entity.id);
  if (found != index_.end()) {
    slots_[found->second].entity = std::move(entity);
    return;
  }
  index_.emplace(entity.id, slots_.size());
  slots_.push_back(Slot{std::move(entity), true});
}

bool EntityMap::erase(std::string_view id) {
  auto found = index_.find(id);
  if (found == index_.end()) return false;
  Slot& slot = slots_[found->second];
  slot.present = false;
  slot.entity = Entity{};
  index_.erase(found);
  return true;
}

void EntityMap::reserve(size_t count) {
  slots_.reserve(count);
  index_.reserve(count);
}

}  // namespace vetkar
