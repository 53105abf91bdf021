#pragma once
#include <cstdint>

namespace platform {

// Where something sits in the draw order, for picking the topmost thing under the pointer. The
// draw list sorts by Pass, then SortingOrder, then Z (larger z is farther and drawn first), then
// Sequence (registration order); what is drawn later is on top.
struct DrawKey {
  int Pass = 0;
  int SortingOrder = 0;
  float Z = 0;
  uint64_t Sequence = 0;

  // True when `a` is drawn after `b`, so `a` covers `b`.
  static bool OnTop(const DrawKey& a, const DrawKey& b) {
    if (a.Pass != b.Pass) return a.Pass > b.Pass;
    if (a.SortingOrder != b.SortingOrder) return a.SortingOrder > b.SortingOrder;
    if (a.Z != b.Z) return a.Z < b.Z;
    return a.Sequence > b.Sequence;
  }
};

}  // namespace platform
