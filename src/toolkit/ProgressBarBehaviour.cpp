/*
 * Draws progress by scaling a mask and leaves the sliding to the curve component. SetProgress
 * touches only the mask and does not depend on Show or Hide, while ResetToDefault switches the
 * object off without playing anything.
 */
#include "toolkit/ProgressBarBehaviour.h"

#include <algorithm>

#include "platform/core/TypeRegistry.h"
#include "toolkit/AnimationCurveBehaviour.h"

namespace farm {

FARM_REGISTER_COMPONENT(ProgressBarBehaviour);

void ProgressBarBehaviour::Describe(Schema<ProgressBarBehaviour>& s) {
  using Self = ProgressBarBehaviour;
  s.Field("MaskTransform", &Self::MaskTransform).Required();
  s.Field("AnimationCurveBehaviour", &Self::AnimationCurveBehaviour).Required();
  s.Method("SetProgress", &Self::SetProgress);
  s.Method("Show", &Self::Show);
  s.Method("Hide", &Self::Hide);
  s.Method("ResetToDefault", &Self::ResetToDefault);
}

void ProgressBarBehaviour::SetProgress(float progress) {
  Vector3 scale = MaskTransform->LocalScale();
  // A progress of 1.3 shows as full, -0.2 as empty.
  scale.x = std::clamp(progress, 0.0f, 1.0f);
  MaskTransform->SetLocalScale(scale);
}

void ProgressBarBehaviour::Show() {
  // ResetToDefault leaves the object inactive, so it is woken before the slide starts.
  Owner().SetActive(true);
  AnimationCurveBehaviour->StartAnimate();
}

void ProgressBarBehaviour::Hide() { AnimationCurveBehaviour->Revert(); }

void ProgressBarBehaviour::ResetToDefault() {
  SetProgress(0);
  Owner().SetActive(false);
}

}  // namespace farm
