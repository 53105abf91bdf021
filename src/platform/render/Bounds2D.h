#pragma once
#include "platform/core/Math.h"

namespace platform {

// An axis-aligned rectangle in the world plane.
struct Bounds2D {
  Vector2 Min{};
  Vector2 Max{};
  Vector2 Center() const { return (Min + Max) * 0.5f; }
  Vector2 Extents() const { return (Max - Min) * 0.5f; }
  Vector2 Size() const { return Max - Min; }
};

}  // namespace platform
