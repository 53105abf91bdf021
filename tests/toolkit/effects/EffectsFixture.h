#pragma once
#include <gtest/gtest.h>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/AssetFile.h"
#include "toolkit/interaction/ToolkitFixture.h"

namespace farm::testing {

// The toolkit scene with clip players stepped, and a frame length that adds up exactly.
class EffectsTest : public ToolkitTest {
 protected:
  static constexpr double Eighth = 0.125;

  EffectsTest() { AnimationSystem::Install(scene()); }

  // One frame of `dt`, so that the next routine step sees it as the last frame time.
  void Prime(double dt) { Frame(dt); }
};

}  // namespace farm::testing

#include "support/CaseNames.h"
