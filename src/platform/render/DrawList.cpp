/*
 * Keeps renderables in draw order between frames. Add appends and Remove leaves a null hole;
 * Sorted then closes the holes, rebuilds the keys and sorts only if a neighbouring pair is out of
 * order. Each listed item stores its own index, which must be updated whenever it moves.
 */
#include "platform/render/DrawList.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Renderable.h"

namespace platform {

DrawList& DrawList::Instance() {
  static DrawList list;
  return list;
}

void DrawList::Add(Renderable* r) {
  if (r->listIndex_ >= 0) return;
  // An item added again gets a new number, so it draws after others with an equal pass, order and
  // z.
  r->registration_ = ++nextRegistration_;
  r->listIndex_ = static_cast<int>(items_.size());
  items_.push_back(r);
}

void DrawList::Remove(Renderable* r) {
  if (r->listIndex_ < 0) return;
  // Erasing here would shift the later items and make their stored indices wrong. It also means a
  // Remove during a walk over Sorted's result puts a null in that list.
  items_[r->listIndex_] = nullptr;
  r->listIndex_ = -1;
  ++holes_;
}

const std::vector<Renderable*>& DrawList::Sorted() {
  if (holes_ > 0) {
    size_t out = 0;
    for (Renderable* r : items_) {
      if (!r) continue;
      r->listIndex_ = static_cast<int>(out);
      items_[out++] = r;
    }
    items_.resize(out);
    holes_ = 0;
  }
  entries_.resize(items_.size());
  bool sorted = true;
  for (size_t i = 0; i < items_.size(); ++i) {
    Renderable* r = items_[i];
    float z = r->SortZ();
    if (!std::isfinite(z)) z = 0;  // keeps the order strict
    entries_[i] = {{static_cast<int>(r->Pass()), r->SortingOrder, z, r->registration_}, r};
    if (i > 0 && sorted && entries_[i] < entries_[i - 1]) sorted = false;
  }
  if (!sorted) {
    std::sort(entries_.begin(), entries_.end());
    for (size_t i = 0; i < entries_.size(); ++i) {
      items_[i] = entries_[i].item;
      items_[i]->listIndex_ = static_cast<int>(i);
    }
  }
  return items_;
}

void DrawList::AddMask(SpriteMask* mask) {
  if (std::find(masks_.begin(), masks_.end(), mask) == masks_.end()) masks_.push_back(mask);
}

void DrawList::RemoveMask(SpriteMask* mask) { std::erase(masks_, mask); }

}  // namespace platform
