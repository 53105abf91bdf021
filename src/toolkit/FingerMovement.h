#pragma once
#include "platform/core/Math.h"

namespace farm {

// A finger turns a wheel (the honey extractor, the spinning wheel) only while it moves on both
// axes: a straight horizontal or vertical slide, or a finger held still, does not count.
// `previous` and `current` are the finger's world positions on two frames in a row.
inline constexpr float kFingerMoveThreshold = 0.01F;

inline bool FingerMoved(platform::Vector3 previous, platform::Vector3 current) {
  const float dx = current.x - previous.x;
  const float dy = current.y - previous.y;
  return (dx > kFingerMoveThreshold || dx < -kFingerMoveThreshold) &&
         (dy > kFingerMoveThreshold || dy < -kFingerMoveThreshold);
}

}  // namespace farm
