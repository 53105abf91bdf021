#pragma once
#include "shell/SharedTypes.h"

namespace farm {

class AnimationCurveBehaviour;

// The stage progress bar: the fill mask's local x scale is the shown fraction; a curve
// animation slides the bar in and out.
class ProgressBarBehaviour : public Component, public IResetable {
 public:
  Handle<platform::Transform> MaskTransform;
  Handle<farm::AnimationCurveBehaviour> AnimationCurveBehaviour;

  // Clamped to [0, 1]; y and z stay.
  void SetProgress(float progress);
  // Activates the bar, then plays its slide forwards.
  void Show();
  // Plays the slide back; the bar stays active.
  void Hide();
  // Empty, then inactive.
  void ResetToDefault() override;
  Transform& GetResetTransform() override { return GetTransform(); }

  static void Describe(Schema<ProgressBarBehaviour>& s);
};

}  // namespace farm
