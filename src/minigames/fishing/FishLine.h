#pragma once
#include "shell/SharedTypes.h"

namespace platform {
class LineRenderer;
}

namespace farm {

// Draws the fishing line from the rod's tip to the hook, wherever the hook is.
class FishLine : public Component {
 public:
  Handle<platform::LineRenderer> Line;
  Handle<platform::Transform> Tip;
  Handle<platform::Transform> Hook;

  void Update() override;
  void Follow();

  static void Describe(Schema<FishLine>& s);
};

}  // namespace farm
