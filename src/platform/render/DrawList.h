#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class Renderable;
class SpriteMask;

// Every active and enabled renderable and sprite mask. Kept in draw order from frame to frame,
// so a scene whose order did not change is not sorted again.
class DrawList {
 public:
  static DrawList& Instance();

  void Add(Renderable* renderable);
  void Remove(Renderable* renderable);
  // Draw order: pass, SortingOrder, z (farther first), registration.
  const std::vector<Renderable*>& Sorted();
  size_t Size() const { return items_.size() - holes_; }

  void AddMask(SpriteMask* mask);
  void RemoveMask(SpriteMask* mask);
  const std::vector<SpriteMask*>& Masks() const { return masks_; }

 private:
  struct Key {
    int pass;
    int order;
    float z;
    uint64_t registration;
    bool operator<(const Key& o) const {
      if (pass != o.pass) return pass < o.pass;
      if (order != o.order) return order < o.order;
      if (z != o.z) return z > o.z;
      return registration < o.registration;
    }
  };
  struct Entry {
    Key key;
    Renderable* item;
    bool operator<(const Entry& o) const { return key < o.key; }
  };

  std::vector<Renderable*> items_;
  size_t holes_ = 0;
  uint64_t nextRegistration_ = 0;
  std::vector<Entry> entries_;
  std::vector<SpriteMask*> masks_;
};

}  // namespace platform
