#pragma once
#include <string>

#include "shell/SharedTypes.h"

namespace farm {

// A frame-time and frame-rate read-out in the upper right corner, for development.
class MobileUtilsScript : public Component {
 public:
  static constexpr const char* TEMPLATE = "{0:0.0} ms ({1:0.} fps)";

  platform::Color Color{1, 1, 1, 1};
  int FontSize = 1;

  // Smoothed unscaled frame time in seconds.
  float deltaTime = 0;

  void Update() override;
  std::string Text() const;
  // Label height in pixels for a screen `screenHeight` pixels high: 2% of it, rounded down.
  static int LabelHeight(int screenHeight) { return screenHeight * 2 / 100; }

  static void Describe(Schema<MobileUtilsScript>& s);
};

}  // namespace farm
