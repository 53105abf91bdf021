#include "toolkit/ProgressBarBehaviour.h"

#include <algorithm>

#include "platform/core/TypeRegistry.h"
#include "toolkit/AnimationCurveBehaviour.h"

namespace farm {

FARM_REGISTER_COMPONENT(ProgressBarBehaviour);

void ProgressBarBehaviour::Describe(Schema<ProgressBarBehaviour>& s) {
  using Self = ProgressBarBehaviour;
  s.Field("MaskTransform", &Self::MaskTransform)
      .Field("AnimationCurveBehaviour", &Self::AnimationCurveBehaviour)
      .Method("SetProgress", &Self::SetProgress)
      .Method("Show", &Self::Show)
      .Method("Hide", &Self::Hide)
      .Method("ResetToDefault", &Self::ResetToDefault);
}

void ProgressBarBehaviour::SetProgress(float progress) {
  platform::Transform* mask = MaskTransform.Get();
  if (!mask) return;
  Vector3 scale = mask->LocalScale();
  scale.x = std::clamp(progress, 0.0f, 1.0f);
  mask->SetLocalScale(scale);
}

void ProgressBarBehaviour::Show() {
  Owner().SetActive(true);
  if (farm::AnimationCurveBehaviour* slide = AnimationCurveBehaviour.Get()) slide->StartAnimate();
}

void ProgressBarBehaviour::Hide() {
  if (farm::AnimationCurveBehaviour* slide = AnimationCurveBehaviour.Get()) slide->Revert();
}

void ProgressBarBehaviour::ResetToDefault() {
  SetProgress(0);
  Owner().SetActive(false);
}

}  // namespace farm
