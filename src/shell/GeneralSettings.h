#pragma once

namespace farm {

// Shared flags: the input block every pointer handler reads, and the horizontal screen factor
// scripted moves scale their target x by.
struct GeneralSettings {
  static inline bool IsBlockInput = false;
  // |left screen edge x| / 1.78 on the device; 1 on the reference aspect ratio. Set from the
  // camera at start and by the first screen-fitting component.
  static inline float ScreenDifference = 1.0f;
  static constexpr float ReferenceAspect = 1.78f;
};

}  // namespace farm
