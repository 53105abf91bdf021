#pragma once
#include <algorithm>

namespace farm {

// The scale of a grown-ups' panel `t` (0..1) of the way through its pop: from 0.6, overshooting
// a little, to 1.
inline float PanelPop(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float c = 1.7f;
  const float u = t - 1;
  return 0.6f + 0.4f * (1 + (c + 1) * u * u * u + c * u * u);
}

// Seconds a panel takes to pop in.
inline constexpr float PanelPopSeconds = 0.25f;

// Plays a UI sound on channel 0 through the game manager, when there is one.
void PlayGrownUpSound(const char* name);

}  // namespace farm
