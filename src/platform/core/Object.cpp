/*
 * Gives each live object a slot and a generation, so an id kept after its object is gone finds
 * nothing, even when the slot is reused.
 */
#include "platform/core/Object.h"

#include <vector>

namespace platform {
namespace {
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used
  std::vector<uint32_t> freeList;
  size_t live = 0;
};
// Built on first call, so objects created during static initialization find it ready.
Table& Slots() {
  static Table table;
  return table;
}
}  // namespace

Object::Object() {
  auto& t = Slots();
  uint32_t index;
  if (!t.freeList.empty()) {
    index = t.freeList.back();
    t.freeList.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back({});
  }
  t.slots[index].object = this;
  id_ = {index, t.slots[index].generation};
  ++t.live;
}

Object::~Object() {
  auto& t = Slots();
  Slot& s = t.slots[id_.index];
  s.object = nullptr;
  // Outdates old ids: {5, 1} stops matching once slot 5 moves to generation 2. Wrapping skips 0,
  // which ObjectId reads as unset.
  if (++s.generation == 0) s.generation = 1;
  t.freeList.push_back(id_.index);
  --t.live;
}

Object* Object::Find(ObjectId id) {
  auto& t = Slots();
  if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[id.index];
  return s.generation == id.generation ? s.object : nullptr;
}

size_t Object::LiveCount() { return Slots().live; }

}  // namespace platform
