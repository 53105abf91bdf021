/*
 * Draws a smoothed frame time and frame rate across the top of the screen each frame.
 */
#include "shell/MobileUtilsScript.h"

#include "platform/core/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Overlay.h"

namespace farm {

FARM_REGISTER_COMPONENT(MobileUtilsScript);

void MobileUtilsScript::Describe(Schema<MobileUtilsScript>& s) {
  s.Field("Color", &MobileUtilsScript::Color).Field("FontSize", &MobileUtilsScript::FontSize);
}

std::string MobileUtilsScript::Text() const {
  return Format(TEMPLATE, deltaTime * 1000.0f, 1.0f / deltaTime);
}

void MobileUtilsScript::Update() {
  // Moves a tenth of the way to the newest frame time: from 0.020 s, one frame of 0.030 s gives
  // 0.021 s, so single spikes barely show.
  deltaTime += (Time::UnscaledDeltaTime() - deltaTime) * 0.1f;
  int width = Camera::ScreenWidth();
  int h = LabelHeight(Camera::ScreenHeight());
  SDL_FRect rect{0, 0, static_cast<float>(width), static_cast<float>(h)};
  Overlay::Label(rect, Text(), h * FontSize, TextAnchor::UpperRight, Color);
}

}  // namespace farm
