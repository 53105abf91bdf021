/*
 * Advances the shared frame clocks once per BeginFrame; a pause freezes both game and unscaled
 * time, while real time and the frame count go on.
 */
#include "platform/core/Time.h"

#include <algorithm>

namespace platform {

void Time::BeginFrame(double realDelta) {
  if (realDelta < 0) realDelta = 0;
  realtime_ += realDelta;
  ++frameCount_;
  if (paused_) {
    deltaTime_ = 0;
    unscaledDeltaTime_ = 0;
    return;
  }
  // After a 2 s stall, realtime_ gains 2 but the other clocks gain only 1/3.
  float step = std::min(static_cast<float>(realDelta), MaxDeltaTime);
  unscaledDeltaTime_ = step;
  unscaledTime_ += step;
  deltaTime_ = step * timeScale_;
  time_ += deltaTime_;
}

void Time::Reset() {
  deltaTime_ = unscaledDeltaTime_ = 0;
  time_ = unscaledTime_ = realtime_ = 0;
  frameCount_ = 0;
  timeScale_ = 1;
  paused_ = false;
}

}  // namespace platform
