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

  // Sets ScreenDifference to the main camera's half width (orthographic size × aspect) divided
  // by `sceneSize`. Measures from the camera's own centre, so it holds wherever the camera is.
  // Returns false, changing nothing, when there is no main camera.
  static bool MeasureScreenDifference(float sceneSize = ReferenceAspect);
  // Measures once: later calls do nothing once a measurement succeeded.
  static bool MeasureScreenDifferenceOnce();
  static bool ScreenMeasured() { return screenMeasured_; }
  // Back to the start-up state (tests).
  static void ResetForTests();

 private:
  static inline bool screenMeasured_ = false;
};

}  // namespace farm
