/*
 * Measures the screen factor from the main camera and remembers that it succeeded.
 */
#include "shell/GeneralSettings.h"

#include <cmath>

#include "platform/render/Camera.h"

namespace farm {

bool GeneralSettings::MeasureScreenDifference(float sceneSize) {
  platform::Camera* camera = platform::Camera::Main();
  if (!camera || sceneSize == 0) return false;
  // Orthographic size 1 at aspect 1.6 gives 1.6 / 1.78, about 0.9, so scaled targets move inwards.
  ScreenDifference = std::fabs(camera->OrthographicSize * camera->Aspect()) / sceneSize;
  screenMeasured_ = true;
  return true;
}

bool GeneralSettings::MeasureScreenDifferenceOnce() {
  if (screenMeasured_) return true;
  return MeasureScreenDifference();
}

void GeneralSettings::ResetForTests() {
  IsBlockInput = false;
  ScreenDifference = 1.0f;
  screenMeasured_ = false;
}

}  // namespace farm
