#pragma once

namespace farm {

// Process-wide: which ad SDKs have reported their start-up as complete, so a provider made
// again does not start them twice. Main thread only.
struct InitializationCheck {
  static inline bool ISInit = false;
  static inline bool AdMobInit = false;

  // Back to the start-up state (tests).
  static void ResetForTests() {
    ISInit = false;
    AdMobInit = false;
  }
};

}  // namespace farm
