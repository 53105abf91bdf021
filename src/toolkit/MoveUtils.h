#pragma once
#include <functional>

#include "shell/Common.h"

namespace farm {

// Straight-line travel at a fixed speed, one step a frame. The caller starts the returned routine
// on a component of its choice.
class MoveUtils {
 public:
  // Arrives when the distance before a step is below 1 / precision: then `done` runs, the object
  // is put exactly on `destination`, and a block taken for the travel is released. With
  // `blockInput` every step sets the input block again.
  Routine MoveToPosition(platform::Transform& transform, Vector3 destination, float precision,
                         float speed, std::function<void()> done, bool blockInput) const;
};

}  // namespace farm
